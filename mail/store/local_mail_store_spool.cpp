// Spool import. A delivery program outside the system appends messages to a
// spool file in the mailbox folder, each followed by a line ".". Listing the
// mailbox first renames the spool to a work file (so that new deliveries
// start a new spool and nothing is read twice), then saves each message as
// its message file and lists it; messages that could not be saved and an
// unfinished last message go back into the spool; last the work file becomes
// the backup. A work file found at the start is an import that did not
// finish, and is taken in first.
#include <climits>
#include <ctime>
#include <string>

#include "base/file_reader.h"
#include "base/file_utils.h"
#include "base/path_utils.h"
#include "base/result_codes.h"
#include "base/socket_utils.h"
#include "base/text_file.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_list.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/replacement_file.h"

namespace {

constexpr int kGeneratedIdTries = 10000;

// The lines go back in front of whatever a delivery has put into the spool
// since it was renamed.
bool WriteBackToSpool(const CString& spool, const std::string& lines) {
  std::string later;
  if (fsys::IsFile(spool) && !ReadWholeFile(spool, later)) return false;
  CReplacementFile file;
  if (!file.Open(spool, fsys::Visibility::kPrivate)) return false;
  file.GetStream() << lines << later;
  return file.Commit();
}

}  // namespace

bool CLocalMailStore::ImportSpool(const char* spoolName, const char* workName,
                                  const char* backupName, CMessageList& list) {
  const CString& folder = m_folders.current.GetPath();
  const CString spool = JoinPath(folder, spoolName);
  const CString work = JoinPath(folder, workName);
  const CString backup = JoinPath(folder, backupName);
  bool added = false;
  if (fsys::IsFile(work) && TakeInSpool(work, spool, backup, list)) added = true;
  if (!fsys::IsFile(spool) || fsys::Exists(work)) return added;
  {
    // A spool that cannot be read or looks binary stays for the next listing.
    CFile file;
    if (!file.Open(spool, CFile::kRead) || IsBinaryFile(file)) return added;
  }
  if (!fsys::Rename(spool, work)) return added;
  if (TakeInSpool(work, spool, backup, list)) added = true;
  return added;
}

bool CLocalMailStore::TakeInSpool(const CString& work, const CString& spool, const CString& backup,
                                  CMessageList& list) {
  CFile file;
  if (!file.Open(work, CFile::kRead)) return false;
  CFileReader reader(file);
  std::string keep;     // messages that stay in the spool
  std::string pending;  // the lines of the message being read
  std::unique_ptr<CMimeEntity> message;
  long long size = 0;
  bool added = false;
  CString line;
  while (reader.ReadLine(line, 0)) {
    if (line == ".") {
      if (message) {
        message->SetSize(int(size > INT_MAX ? INT_MAX : size));
        pending += ".\r\n";
        switch (ImportMessage(std::move(message), list)) {
          case kImported:
            added = true;
            break;
          case kAlreadyListed:
            break;
          case kNotSaved:
            keep += pending;
            break;
        }
      }
      message.reset();
      pending.clear();
      size = 0;
      continue;
    }
    if (!message) message = std::make_unique<CMimeEntity>();
    message->FeedLine(line.str());
    size += line.GetLength() + 2;
    pending += line.str();
    pending += "\r\n";
  }
  keep += pending;  // a last message without its end line waits for it
  file.Close();
  // Until the index lists the saved messages and the spool holds the rest,
  // the work file is the only complete copy: it stays and is taken in again.
  if (added && !SaveIndex(list)) return added;
  if (!keep.empty() && !WriteBackToSpool(spool, keep)) {
    NoteWriteFailure(E_OPENMAILFILE);
    return added;
  }
  if (fsys::Exists(backup)) fsys::RemoveFile(backup);
  fsys::Rename(work, backup);
  return added;
}

// A message enters the list only once its message file is saved; a message
// already listed is not imported twice.
CLocalMailStore::ImportResult CLocalMailStore::ImportMessage(std::unique_ptr<CMimeEntity> message,
                                                             CMessageList& list) {
  message->FinishParse();
  CString key = GetMessageKey(*message);
  if (!key.IsEmpty() && list.FindByMessageId(key, m_keyMatch)) return kAlreadyListed;
  if (key.IsEmpty() || !IsValidMessageKey(key)) {
    key = GenerateMessageId();
    if (key.IsEmpty()) return kNotSaved;
    message->SetKey(key);
  }
  message->SetSequenceNumber(list.GetCount() + 1);
  if (!SaveMessageFile(*message, key)) return kNotSaved;
  list.Append(std::move(message));
  return kImported;
}

// "%08lx@host" of the time and the next 9999 seconds: the first that no
// message file of the folder uses.
CString CLocalMailStore::GenerateMessageId() const {
  char host[256] = {};
  GetLocalHostAddress(host, sizeof host);
  const time_t now = time(nullptr);
  for (int i = 0; i < kGeneratedIdTries; ++i) {
    CString id, path;
    id.Format("%08lx@%s", static_cast<unsigned long>(now + i), host);
    if (MakeMessageCachePath(m_folders.current.GetPath(), id, path) && !FileExists(path)) {
      return id;
    }
  }
  return CString();
}
