// The command lines of the POP3 client, each sent with CR LF.
#pragma once

namespace pop3 {

constexpr char kService[] = "pop3";
constexpr int kDefaultPort = 110;

// String literals, so that the compiler checks every call's arguments.
#define QN_POP3_USER "USER %s"
#define QN_POP3_PASS "PASS %s"
#define QN_POP3_STAT "STAT"
#define QN_POP3_XFLN "XFLN"
#define QN_POP3_LIST "LIST"
#define QN_POP3_UIDL "UIDL"
#define QN_POP3_XFLN_ONE "XFLN %ld"
#define QN_POP3_TOP "TOP %ld %d"
#define QN_POP3_RETR "RETR %ld"
#define QN_POP3_DELE "DELE %ld"
#define QN_POP3_QUIT "QUIT"
#define QN_POP3_CAPA "CAPA"
#define QN_POP3_APOP "APOP %s %s"
#define QN_POP3_RPOP "RPOP %s"

// The positive reply and the end line of a multi-line reply.
constexpr char kOk[] = "+OK";
constexpr int kOkLength = 3;
constexpr char kEndLine[] = ".";
// The capability that lets commands go out before their answers (RFC 2449).
constexpr char kPipelining[] = "PIPELINING";

}  // namespace pop3
