// The neighbours of an opened message in a saved message list: entry n of the
// list (from 1) stands for the message with sequence number n.
#pragma once
#include "platform/cstring.h"

class CMessageList;

// The entry before position p: number becomes p-1 and uid the entry's key
// (its unique id, else its Message-Id without angle brackets). Both stay as
// they were when there is no such entry.
void GetPrevious(const CMessageList& list, long position, CString& number, CString& uid);
// The entry after position p: number p+1 and its key, likewise.
void GetNext(const CMessageList& list, long position, CString& number, CString& uid);
