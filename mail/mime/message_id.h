// Message ids: a new one for every outgoing message, and the ids a
// References text holds.
#pragma once
#include <vector>

#include "platform/cstring.h"

// "<left@right>": a random left part (time and 128 random bits, so that no
// two messages share it), and on the right the domain of the sender
// address, else the local host (a dotted address as a domain literal).
CString MakeMessageId(const CString& sender, const CString& localHost);

// The ids of a text as References and In-Reply-To hold them, each with its
// angle brackets: every "<...>" in order, or, in a text without '<', the
// trimmed text itself as one bare id. A text without '@', or holding a
// blank, a control byte or an angle bracket, is no id and is dropped.
std::vector<CString> ParseMessageIds(const char* text);

// What a reply refers to (RFC 5322 3.6.4), from the answered message's
// fields: its References, else its In-Reply-To when that holds one id, then
// its own Message-Id; the ids joined by blanks, empty when there are none.
CString ReplyReferences(const char* references, const char* inReplyTo, const char* messageId);
