// The end of a session: logout's clean-up, the deletion of the record and
// the password check of a forced logout.
#include <chrono>
#include <thread>

#include "base/result_codes.h"
#include "base/user_information.h"
#include "login/cache_purge.h"
#include "login/login_session.h"
#include "mail/net/mail_server.h"
#include "platform/file_system.h"
#include "web/access_profile.h"
#include "web/session_digest.h"
#include "web/session_lock.h"
#include "web/user_context.h"

namespace {

const char kTrash[] = "trash";
// Each wrong password of a forced logout costs the guesser this long.
constexpr std::chrono::milliseconds kPasswordFailureDelay(1000);

}  // namespace

bool CLoginSession::CloseSession() {
  CUserInformation* user = m_context.GetUser();
  CMailServer* store = m_context.GetStore();
  if (user && user->GetProfile() && store) {
    if (user->GetProfile()->GetEmptyTrash()) store->EmptyMailbox(kTrash);
    PurgeCache(*store, user->GetProfile()->GetExpungeDay());
  }
  return DeleteSessionFile();
}

bool CLoginSession::DeleteSessionFile() {
  CSessionLock lock(m_context.GetUserFolder(), CFileLock::Mode::kExclusive);
  fsys::RemoveFile(m_context.GetAccessPath());
  m_context.SetError(RESULT_SUCCESS);
  return true;
}

bool CLoginSession::CheckSessionPassword(const char* password) {
  bool equal = false;
  {
    CSessionLock lock(m_context.GetUserFolder(), CFileLock::Mode::kShared);
    const CSessionKey* key = m_context.GetSessionKey();
    CAccessProfile record(m_context.GetAccessPath());
    // An empty password proves nothing, even against a record that kept one.
    if (lock.IsLocked() && key && password && *password && record.DecodeAgentKey(*key)) {
      equal = SecretsEqual(record.GetPassword(), password);
    }
  }
  if (equal) return true;
  std::this_thread::sleep_for(kPasswordFailureDelay);
  m_context.SetError(E_INVALIDPASSWORD);
  return false;
}
