// The own work (step 9 of the handler skeleton) of the reading commands, run
// with the user's store open. Each sets the result code and the template it
// renders and fills the page; objects receives what the page is lent.
#pragma once
#include "platform/types.h"
#include "receive/receive_frame.h"

// The message list: result 0 and Next whatever the mailbox gives, unless a
// file of the list could not be written (13 or 30, still Next, with the list
// as far as it came). sortType -1 takes the user's saved order.
void DoMailList(CHandlerStep& step, LPCTSTR mailbox, short refresh, short sortType,
                short sortReverse, short useMailbox, ReceivedObjects& objects);
// One message with its neighbours in the saved list: 0 and Next (13 or 30,
// still Next, when its read mark could not be written); 31 and Error when
// the store has no such message; 0 and Error when the mailbox cannot be
// selected.
void DoOpenMail(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid, short useMailbox,
                ReceivedObjects& objects);
// One message alone, with the results of DoOpenMail.
void DoDisplayMail(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR seqNo, LPCTSTR uid,
                   ReceivedObjects& objects);
// The number of new messages on the server: 0 and Next.
void DoCheckNewMail(CHandlerStep& step, LPCTSTR mailbox);
// A message file of the user's cache folder: 0 and Next; 17 and Error when
// the file lies outside that folder or cannot be read; 0 and Error when the
// mailbox cannot be selected.
void DoOpenFile(CHandlerStep& step, LPCTSTR mailbox, LPCTSTR fileName, ReceivedObjects& objects);
