// OpenMail and DisplayMail: one message of a mailbox, with or without links
// to its neighbours.
#include <optional>

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/mail_server.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "receive/message_neighbours.h"
#include "receive/qn_pull_extension.h"
#include "receive/reading_commands.h"
#include "receive/selection_list.h"
#include "receive/user_context_receive.h"
#include "web/store_lock.h"
#include "web/user_context.h"

namespace {

enum class Fetched { kMessage, kFailed, kNotCached };

// Whether the saved list shows the message unread; a message it does not
// hold has no mark to set.
bool IsListedUnread(const CMailServer& store, const CMessageList& saved,
                    const CMimeEntity& message) {
  CMimeEntity* entry = saved.FindByMessageId(GetMessageKey(message), store.GetKeyMatch());
  return entry && entry->GetReadStatus() != 1;
}

// Under the shared store lock only a message the cache holds can be shown:
// fetching one writes its cache file. Its read mark is the one write, made
// alone among the user's other readers, and only while the saved list (read
// once for the mark and the neighbours) shows the message unread.
void MarkCachedMessageRead(CHandlerStep& step, const CMessageList* saved) {
  CMailServer* store = GetStore(step);
  CMimeEntity* message = step.GetPage().GetMessage();
  if (!step.GetUserContext()->IsStoreShared() || !message || !saved ||
      !IsListedUnread(*store, *saved, *message)) {
    return;
  }
  CStoreWriteLock lock(step.GetUserContext()->GetUserFolder());
  store->MarkRead(*message);
}

// Steps both commands share, once the mailbox was asked for: fetch the
// message. Unless it is kMessage there is nothing more to do; after
// kFailed the result and template are set, after kNotCached nothing is.
Fetched FetchMessage(CHandlerStep& step, const CMailboxSelection& selection, LPCTSTR mailbox,
                     LPCTSTR seqNo, const CString& uid, ReceivedObjects& objects) {
  if (!selection.IsSelected()) {
    step.SetResult(RESULT_SUCCESS);
    step.UseError();
    return Fetched::kFailed;
  }
  if (step.GetUserContext()->IsStoreShared()) {
    objects.pMessage = GetStore(step)->GetCachedMessage(seqNo, uid);
    if (!objects.pMessage) return Fetched::kNotCached;
  } else {
    objects.pMessage = GetStore(step)->GetMessage(seqNo, uid);
  }
  FillMailboxFields(step, mailbox);
  if (!objects.pMessage) {
    // A server that went silent, ran out of time or sent too much says so.
    const int failed = GetStore(step)->TakeWriteFailure();
    step.SetResult(failed == RESULT_SUCCESS ? E_NOMAIL : failed);
    step.UseError();
    return Fetched::kFailed;
  }
  CTemplatePage& page = step.GetPage();
  page.SetMessage(objects.pMessage.get());
  page.SetMessageNumber(seqNo);
  page.SetMessageUid(uid);
  return Fetched::kMessage;
}

// The message, read beside the user's other readers when the cache holds
// it, else fetched with the store taken alone. The selection stays for the
// rest of the command; false when there is nothing more to do.
bool SelectAndFetch(CHandlerStep& step, std::optional<CMailboxSelection>& selection,
                    LPCTSTR mailbox, LPCTSTR seqNo, const CString& uid, ReceivedObjects& objects) {
  selection.emplace(GetStore(step), mailbox);
  Fetched fetched = FetchMessage(step, *selection, mailbox, seqNo, uid, objects);
  if (fetched != Fetched::kNotCached) return fetched == Fetched::kMessage;
  selection.reset();
  if (!TakeStoreAlone(step)) return false;
  selection.emplace(GetStore(step), mailbox);
  return FetchMessage(step, *selection, mailbox, seqNo, uid, objects) == Fetched::kMessage;
}

// A message named by its uid may be in the cache: the request starts as a
// reader. Without a uid the server is always asked.
HandlerCommand MakeReadingCommand(const char* logName, int logLevel, LPCTSTR next, LPCTSTR error,
                                  LPCTSTR digest, LPCTSTR userName, LPCTSTR seqNo, LPCTSTR uid) {
  HandlerCommand command =
      MakeReceiveCommand(logName, logLevel, next, error, digest, userName, IsParameterGiven(seqNo));
  if (!GivenText(uid).IsEmpty()) command.pfnOpenMailStore = &CUserContext::OpenMailStoreToRead;
  return command;
}

}  // namespace

namespace {

// The page of a fetched message with links to its neighbours in the saved
// list.
void ShowWithNeighbours(CHandlerStep& step, LPCTSTR seqNo, const CMessageList* saved,
                        short useMailbox, ReceivedObjects& objects) {
  CString previousNumber, nextNumber, previousUid, nextUid;
  if (saved) {
    const long position = ReadSequenceNumber(seqNo);
    GetPrevious(*saved, position, previousNumber, previousUid);
    GetNext(*saved, position, nextNumber, nextUid);
  }
  CTemplatePage& page = step.GetPage();
  page.SetPreviousNumber(previousNumber);
  page.SetNextNumber(nextNumber);
  page.SetPreviousUid(previousUid);
  page.SetNextUid(nextUid);
  CopyUserSettings(step);
  if (useMailbox) AttachMailboxTree(step, objects, false);
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
}

// OpenMail without the server and without a write, where the store's
// mailboxes are local: a cached message the saved list already shows read.
// False when the message is not such a one.
bool OpenMailAhead(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid,
                   short useMailbox, ReceivedObjects& objects) {
  CMailServer* store = GetStore(step);
  // Elsewhere the selection asks the server.
  if (!store->SelectsLocally()) return false;
  CMailboxSelection selection(store, mailbox);
  if (FetchMessage(step, selection, mailbox, seqNo, GivenText(uid), objects) != Fetched::kMessage) {
    return false;
  }
  const std::unique_ptr<CMessageList> saved = LoadSavedList(*store);
  if (saved && IsListedUnread(*store, *saved, *objects.pMessage)) return false;
  ShowWithNeighbours(step, seqNo, saved.get(), useMailbox, objects);
  ReportWriteFailure(step);
  return true;
}

}  // namespace

void DoOpenMail(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid, short useMailbox,
                ReceivedObjects& objects) {
  std::optional<CMailboxSelection> selection;
  if (!SelectAndFetch(step, selection, mailbox, seqNo, GivenText(uid), objects)) return;
  const std::unique_ptr<CMessageList> saved = LoadSavedList(*GetStore(step));
  MarkCachedMessageRead(step, saved.get());
  ShowWithNeighbours(step, seqNo, saved.get(), useMailbox, objects);
  ReportWriteFailure(step);  // marking the message read
}

void DoDisplayMail(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid,
                   ReceivedObjects& objects) {
  std::optional<CMailboxSelection> selection;
  if (!SelectAndFetch(step, selection, mailbox, seqNo, GivenText(uid), objects)) return;
  MarkCachedMessageRead(step, LoadSavedList(*GetStore(step)).get());
  CTemplatePage& page = step.GetPage();
  page.SetPreviousNumber("");
  page.SetNextNumber("");
  page.SetPreviousUid("");
  page.SetNextUid("");
  step.SetResult(RESULT_SUCCESS);
  step.UseNext();
  ReportWriteFailure(step);  // marking the message read
}

void CQnPullExtension::OpenMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                                LPTSTR digest, LPTSTR userName, LPTSTR seqNo, LPTSTR uid,
                                short useMailbox, short sortType, short sortReverse) {
  HandlerCommand command =
      MakeReadingCommand("OpenMail", 2, next, error, digest, userName, seqNo, uid);
  ReceivedObjects objects;
  // The list's order goes back to the list with the message's links.
  auto keepOrder = [&](CHandlerStep& step) {
    step.GetPage().SetSortType(sortType);
    step.GetPage().SetSortReverse(sortReverse != 0);
  };
  if (command.pfnOpenMailStore) {
    command.fnWorkAhead = [&](CHandlerStep& step) {
      if (!OpenMailAhead(step, mailbox, seqNo, uid, useMailbox, objects)) return false;
      keepOrder(step);
      return true;
    };
  }
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoOpenMail(step, mailbox, seqNo, uid, useMailbox, objects);
    keepOrder(step);
  });
}

void CQnPullExtension::DisplayMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next,
                                   LPTSTR error, LPTSTR digest, LPTSTR userName, LPTSTR seqNo,
                                   LPTSTR uid) {
  HandlerCommand command =
      MakeReadingCommand("DisplayMail", 1, next, error, digest, userName, seqNo, uid);
  ReceivedObjects objects;
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    DoDisplayMail(step, mailbox, seqNo, uid, objects);
  });
}
