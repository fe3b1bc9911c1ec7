// The own work (step 9 of the handler skeleton) of the commands that prepare
// the compose page, run with the user's store open. Each sets the result
// code and the template it renders and fills the page.
#pragma once
#include <memory>

#include "platform/types.h"

class CHandlerStep;
class CMimeEntity;

// A new message: 0 and Next; a given toAddress becomes the page's address
// text.
void DoOpenSend(CHandlerStep& step, LPCTSTR toAddress);
// A message of mailbox as the base of a reply (reply true) or a forward:
// 0 and Next with the message lent to the page; 31 and Error when the store
// has no such message; 0 and Error when the mailbox cannot be selected.
// message receives what the store gave and must outlive the rendering.
void DoOpenBaseMessage(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid, bool reply,
                       std::unique_ptr<CMimeEntity>& message);
// The page of the template lists: 0 and Next.
void DoListTemplate(CHandlerStep& step);
// One mail template of the folder templateType names, by the file's base
// name only: 0 and Next, loaded or not.
void DoGetTemplate(CHandlerStep& step, short templateType, LPCTSTR fileName);
