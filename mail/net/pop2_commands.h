// The command lines of the POP2 client, each sent with CR LF.
#pragma once

namespace pop2 {

constexpr char kService[] = "pop2";
constexpr int kDefaultPort = 109;

// String literals, so that the compiler checks every call's arguments.
#define QN_POP2_HELO "HELO %s %s"
#define QN_POP2_READ "READ %ld"
#define QN_POP2_RETR "RETR"
#define QN_POP2_ACKS "ACKS"
#define QN_POP2_ACKD "ACKD"
#define QN_POP2_QUIT "QUIT"

// First characters of the replies: success, the message count (to HELO) and
// a message's size (to READ, ACKS and ACKD).
constexpr char kOk = '+';
constexpr char kCount = '#';
constexpr char kSize = '=';

}  // namespace pop2
