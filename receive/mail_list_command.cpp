// MailList: the message list of a mailbox.
#include "base/result_codes.h"
#include "base/user_information.h"
#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "mail/store/message_list.h"
#include "mail/store/saved_list_view.h"
#include "mail/store/server_cache.h"
#include "receive/qn_pull_extension.h"
#include "receive/reading_commands.h"
#include "receive/sort_type_number.h"
#include "receive/user_context_receive.h"
#include "web/user_context.h"

namespace {

constexpr short kSavedSortType = -1;

// The order the page sorts the list by: the request's, or the user's saved one.
void SetSortOrder(CHandlerStep& step, short sortType, short sortReverse) {
  CTemplatePage& page = step.GetPage();
  if (sortType != kSavedSortType) {
    page.SetSortType(sortType);
    page.SetSortReverse(sortReverse != 0);
    return;
  }
  const CUserProfile* settings = step.GetUserContext()->GetUser()->GetProfile();
  if (!settings) return;
  int number = 0;
  GetSortTypeNumber(*settings, number);
  page.SetSortType(number);
  page.SetSortReverse(settings->GetSortReverse());
}

// The saved list on the page.
void ShowSavedList(CHandlerStep& step, LPCTSTR mailbox, std::shared_ptr<const CSavedListView> saved,
                   short sortType, short sortReverse) {
  FillMailboxFields(step, mailbox);
  ReportWriteFailure(step);
  step.GetPage().SetSavedList(std::move(saved));
  SetSortOrder(step, sortType, sortReverse);
}

// False, having changed nothing, when the list cannot be shown without
// writing while the store lock is shared: no saved list to read, or no
// mailbox folder yet.
bool ListMailbox(CHandlerStep& step, LPCTSTR mailbox, short refresh, short sortType,
                 short sortReverse, short useMailbox, ReceivedObjects& objects) {
  CUserContext& user = *step.GetUserContext();
  const bool readOnly = user.IsStoreShared();
  CMailboxSelection selection(GetStore(step), mailbox);
  if (!selection.IsSelected()) return !readOnly;
  if (readOnly) {
    std::shared_ptr<const CSavedListView> saved =
        user.GetStore()->GetServerCache().ViewServerList();
    if (!saved) return false;
    ShowSavedList(step, mailbox, std::move(saved), sortType, sortReverse);
  } else {
    std::unique_ptr<CMessageList> list = GetMessageList(user, refresh != 0);
    FillMailboxFields(step, mailbox);
    objects.pMessageList = std::move(list);
    ReportWriteFailure(step);
    if (objects.pMessageList) {
      step.GetPage().SetMessageList(objects.pMessageList.get());
      SetSortOrder(step, sortType, sortReverse);
    }
  }
  if (useMailbox) AttachMailboxTree(step, objects, true);
  return true;
}

// The saved list while the server checks the password: where the store's
// mailboxes are local the mailbox is selected at once; elsewhere the list
// is only looked up, without the mailbox tree (which the server gives),
// and listPath keeps where it was read for the selection to confirm.
bool ListSavedMailboxAhead(CHandlerStep& step, LPCTSTR mailbox, short sortType, short sortReverse,
                           short useMailbox, ReceivedObjects& objects, CString& listPath) {
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
  CMailServer* store = GetStore(step);
  if (store->SelectsLocally()) {
    return ListMailbox(step, mailbox, 0, sortType, sortReverse, useMailbox, objects);
  }
  if (useMailbox) return false;
  std::shared_ptr<const CSavedListView> saved = store->PreviewServerList(mailbox);
  if (!saved) return false;
  listPath = store->GetServerCache().GetServerListPath();
  ShowSavedList(step, mailbox, std::move(saved), sortType, sortReverse);
  return true;
}

// Once logged in: the mailbox whose saved list was shown is selected, and
// its list is the file that was read (which no one rewrites while the
// store is shared). The mailbox stays selected until the page went out.
bool ConfirmSavedList(CHandlerStep& step, LPCTSTR mailbox, const CString& listPath) {
  CMailServer* store = GetStore(step);
  if (store->SelectsLocally()) return true;
  return store->OpenMailbox(mailbox) == RESULT_SUCCESS &&
         store->GetServerCache().GetServerListPath() == listPath;
}

}  // namespace

void DoMailList(CHandlerStep& step, LPCTSTR mailbox, short refresh, short sortType,
                short sortReverse, short useMailbox, ReceivedObjects& objects) {
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
  if (ListMailbox(step, mailbox, refresh, sortType, sortReverse, useMailbox, objects)) return;
  if (!TakeStoreAlone(step)) return;
  ListMailbox(step, mailbox, refresh, sortType, sortReverse, useMailbox, objects);
}

void CQnPullExtension::MailList(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                                LPTSTR digest, LPTSTR userName, short refresh, short sortType,
                                short sortReverse, short useMailbox) {
  HandlerCommand command = MakeReceiveCommand("MailList", 2, next, error, digest, userName);
  ReceivedObjects objects;
  CString listPath;  // of the saved list shown ahead of the selection
  // A saved list is read beside the user's other readers, and where the
  // store can, while the server checks the password.
  if (!refresh) {
    command.pfnOpenMailStore = &CUserContext::OpenMailStoreToRead;
    command.fnWorkAhead = [&](CHandlerStep& step) {
      return ListSavedMailboxAhead(step, mailbox, sortType, sortReverse, useMailbox, objects,
                                   listPath);
    };
    command.fnConfirmAhead = [&](CHandlerStep& step) {
      return ConfirmSavedList(step, mailbox, listPath);
    };
  }
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoMailList(step, mailbox, refresh, sortType, sortReverse, useMailbox, objects);
  });
}
