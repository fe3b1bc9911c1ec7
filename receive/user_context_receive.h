// The receive operations of a user's request: the message list of the
// selected mailbox, removing, copying and moving several messages, writing
// one message into a download file and finding the neighbours of an opened
// message. The caller has selected the mailbox and selects the root again
// afterwards. Each operation gives its failure value when the user context
// holds no store; the forms that take the store itself serve the tests.
#pragma once
#include <memory>

#include "platform/cstring.h"
#include "platform/types.h"

class CMailServer;
class CMailStore;
class CMessageList;
class CUserContext;

// The list the store saved at its server list path; null when it cannot be
// read. Reads only: safe under a shared store lock.
std::unique_ptr<CMessageList> LoadSavedList(const CMailServer& store);
// Without refresh the list the store saved last time, when it can be read;
// else the store asks the server (and saves the fresh list). Null when there
// is no store or no list.
std::unique_ptr<CMessageList> GetMessageList(CUserContext& user, bool refresh);
std::unique_ptr<CMessageList> GetMessageList(CMailServer* store, bool refresh);

// Removes the paired messages, highest sequence number first, and stops at
// the first the store refuses. false when the lists do not pair (nothing is
// removed) or a removal was refused.
BOOL RemoveMessages(CUserContext& user, const char* seqNos, const char* uids);
bool RemoveMessages(CMailStore* store, const char* seqNos, const char* uids);

// Copies (or moves) the paired messages in list order into target and stops
// at the first the store refuses. A move counts the numbers after it down
// past the messages already moved out. false when the lists do not pair or a copy
// was refused; what was done before stays done.
BOOL CopyMessages(CUserContext& user, const char* seqNos, const char* uids, const char* target,
                  bool move);
bool CopyMessages(CMailStore* store, const char* seqNos, const char* uids, const char* target,
                  bool move);

// Writes the message into a new download file in the cache folder of the
// selected mailbox. true with path naming the file when it was written
// whole; false when the store has no such message or the file could not be
// written (and then no file is left). fileName, when given, receives the
// name the browser saves the message under (see DownloadFileName).
BOOL DownloadMessage(CUserContext& user, const char* seqNo, const char* uid, CString& path,
                     bool raw, CString* fileName = nullptr);
bool DownloadMessage(CMailServer* store, const char* seqNo, const char* uid, CString& path,
                     bool raw, CString* fileName = nullptr);

// The numbers and keys of the entries before and after position in the
// store's saved list; each text stays as it was when there is no such entry
// or no saved list.
void OpenMessageNeighbours(CUserContext& user, long position, CString& previousNumber,
                           CString& nextNumber, CString& previousUid, CString& nextUid);
void OpenMessageNeighbours(CMailServer* store, long position, CString& previousNumber,
                           CString& nextNumber, CString& previousUid, CString& nextUid);
