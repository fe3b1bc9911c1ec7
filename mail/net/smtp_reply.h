// Replies of an SMTP server: one or more lines, all but the last marked by a
// '-' after the three-digit code; the last line's code decides.
#pragma once
#include "mail/net/socket_reader.h"
#include "platform/socket.h"

// Reply lines longer than this, or replies of more lines, come from no sound
// server: the reply fails.
constexpr size_t kMaxSmtpReplyLine = 64 * 1024;
constexpr int kMaxSmtpReplyLines = 1000;

// Reads one whole reply; *code is its last line's code (0 when that line has
// none). False when the reply could not be read.
bool ReadSmtpReplyCode(CSocketReader& reader, int* code);

// True when the reply's first digit is the expected code's (251 passes for
// 250). On another code "QUIT" is sent on socket (its reply is not read); a
// reply that cannot be read fails without it.
bool ReadSmtpReply(CSocketReader& reader, SOCKET socket, int expected);
