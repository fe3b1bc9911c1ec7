/*
 * Helpers the reading commands share around the handler skeleton. MakeReceiveCommand builds the
 * command with the normal store opener, and GetStore reaches the store through the step's user
 * context. The others fill the page's mailbox fields, lend the page the mailbox tree through
 * ReceivedObjects, turn a store's write failure into the result, or reopen the store alone.
 */
#include "receive/receive_frame.h"

#include "base/common_information.h"
#include "base/request_log.h"
#include "base/result_codes.h"
#include "base/user_information.h"
#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "mail/store/message_list.h"
#include "web/mailbox_order.h"
#include "web/user_context.h"

namespace {

const char kTitleFileName[] = "mailbox.ini";

}  // namespace

ReceivedObjects::ReceivedObjects() = default;
ReceivedObjects::~ReceivedObjects() = default;

HandlerCommand MakeReceiveCommand(const char* logName, int logLevel, LPCTSTR next, LPCTSTR error,
                                  LPCTSTR digest, LPCTSTR userName, bool requiredGiven) {
  // A missing required parameter makes userName "~", which the skeleton reads as a command without
  // a user.
  HandlerCommand command =
      MakeHandlerCommand(logName, logLevel, next, error, digest, requiredGiven ? userName : "~");
  // The opener every receive command starts with; a caller may replace it, as the reading commands
  // do with OpenMailStoreToRead.
  command.pfnOpenMailStore = &CUserContext::OpenMailStore;
  return command;
}

CMailServer* GetStore(const CHandlerStep& step) {
  CUserContext* user = step.GetUserContext();
  return user ? user->GetStore() : nullptr;
}

void ReportWriteFailure(CHandlerStep& step) {
  CMailServer* store = GetStore(step);
  // A step without a store counts as no failure.
  const int failed = store ? store->TakeWriteFailure() : RESULT_SUCCESS;
  if (failed == RESULT_SUCCESS) return;
  step.SetResult(failed);
  step.GetLog().AdmitAnyLevel();
}

void FillMailboxFields(CHandlerStep& step, const char* mailbox) {
  CTemplatePage& page = step.GetPage();
  CString path;
  const CUserContext* user = step.GetUserContext();
  step.GetInformation().MakeFilePath("users", user->GetUser()->GetLoginName(), nullptr, nullptr,
                                     kTitleFileName, path);
  page.SetTitleFilePath(path);
  page.SetMailbox(mailbox);
  page.SetSecondMailbox("");
}

void AttachMailboxTree(CHandlerStep& step, ReceivedObjects& objects, bool copySettings) {
  CMailServer* store = GetStore(step);
  if (!store) return;
  // objects owns the tree so that it outlives the rendering; the page gets only a raw pointer.
  objects.pMailboxList = store->GetMailboxTree();
  if (!objects.pMailboxList) return;
  if (copySettings) CopyUserSettings(step);
  AttachMailboxList(step.GetPage(), objects.pMailboxList.get());
}

bool TakeStoreAlone(CHandlerStep& step) {
  CUserContext& user = *step.GetUserContext();
  if (user.ReopenMailStore()) return true;
  step.SetResult(user.GetError());
  step.UseError();
  step.GetPage().SelectFormFolder();
  return false;
}

bool HasMailbox(CMailServer* store, const char* name) {
  if (!store) return false;
  std::unique_ptr<CMailboxList> list = store->GetMailboxTree();
  if (!list) return false;
  for (const CMailboxEntry& entry : *list) {
    if (entry.Name.CompareNoCase(name) == 0) return true;
  }
  return false;
}
