// A message's key within its mailbox: its unique id when the store set one,
// else its Message-Id without the angle brackets.
#pragma once
#include "platform/cstring.h"

class CMimeEntity;

// The decoded Message-Id value with one trailing '>' and one leading '<'
// removed (each only when present); empty without the field.
CString GetMessageId(const CMimeEntity& entity);
CString GetMessageKey(const CMimeEntity& entity);

// How keys are compared: a POP server's unique ids tell letter case apart,
// Message-Ids are compared without regard to it.
enum class KeyMatch { kIgnoreCase, kExact };
bool KeysEqual(const char* a, const char* b, KeyMatch match);
