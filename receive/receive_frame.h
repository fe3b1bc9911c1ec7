// What the reading commands of the receive extension share around the
// handler skeleton: their entry in it, the selection of their mailbox, the
// mailbox fields of the page, and the objects they lend the page.
#pragma once
#include <memory>

#include "mail/net/mail_server.h"
#include "mail/store/mail_store.h"
#include "mail/store/mailbox_selection.h"
#include "platform/cstring.h"
#include "platform/types.h"
#include "web/handler_skeleton.h"

class CMessageList;
class CMimeEntity;

// The skeleton's view of a command. When a required parameter other than
// UserName (SeqNo, FileName) was not given, the command runs as one without
// a user: the skeleton stops before the user context with 16 and the Error
// page, and the log entry names no user.
HandlerCommand MakeReceiveCommand(const char* logName, int logLevel, LPCTSTR next, LPCTSTR error,
                                  LPCTSTR digest, LPCTSTR userName, bool requiredGiven = true);

// What a command lends the page; it outlives the rendering.
struct ReceivedObjects {
  ReceivedObjects();
  ~ReceivedObjects();

  std::unique_ptr<CMessageList> pMessageList;
  std::unique_ptr<CMimeEntity> pMessage;
  std::unique_ptr<CMailboxList> pMailboxList;
};

// The user context's store; null when it has none.
CMailServer* GetStore(const CHandlerStep& step);
// The title file path (users\<user>\mailbox.ini), the mailbox field and an
// empty second mailbox.
void FillMailboxFields(CHandlerStep& step, const char* mailbox);
// The store's mailbox tree, handed to the page in the user's order; with
// copySettings the page first gets a copy of the user's settings when a
// list came back.
void AttachMailboxTree(CHandlerStep& step, ReceivedObjects& objects, bool copySettings);
// A store or cache file that the store could not write while the command
// worked (a full disk): its code (13 or 30) becomes the result, so the page
// the command renders shows its text, and the request is logged whatever
// the log level. What the store handed out is still shown.
void ReportWriteFailure(CHandlerStep& step);
// A command that began under the shared store lock and must write ends
// that store's session and opens it again with the lock held alone; when
// that fails the result and the Error page are set, as when the store
// cannot be opened at the start of a request.
bool TakeStoreAlone(CHandlerStep& step);
// Whether the store lists a mailbox of that name (ASCII case ignored).
bool HasMailbox(CMailServer* store, const char* name);
