/*
 * Reads SMTP replies. Lines with '-' after the code are continuations and are skipped, and only
 * the final line's code counts. The number of lines and the length of each line are bounded.
 */
#include "mail/net/smtp_reply.h"

#include "base/socket_utils.h"
#include "platform/decimal.h"

namespace {

// Exactly three digits at the start of the line, else 0.
int ReplyCode(const CString& line) {
  decimal::Rules rules;
  rules.min = 100;
  rules.max = 999;
  rules.leadingBlanks = false;
  rules.sign = false;
  rules.saturate = false;
  int64_t code = 0;
  const char* end = nullptr;
  // "250 OK" gives 250. "25 x" and "2500" both give 0, because the number must end exactly at the
  // fourth character.
  if (!decimal::Parse(line.c_str(), rules, &code, &end) || end != line.c_str() + 3) return 0;
  return int(code);
}

bool IsContinuation(const CString& line) {
  // A bare "250" has no fourth character, so it is a final line.
  return line.GetLength() > 3 && line[3] == '-';
}

}  // namespace

bool ReadSmtpReplyCode(CSocketReader& reader, int* code) {
  reader.SetMaxLineLength(kMaxSmtpReplyLine);
  CString line;
  // A reply that runs past kMaxSmtpReplyLines lines counts as a failure, as does a read error.
  for (int lines = 0; lines < kMaxSmtpReplyLines; ++lines) {
    if (!reader.ReadLine(line)) return false;
    if (IsContinuation(line)) continue;
    *code = ReplyCode(line);
    return true;
  }
  return false;
}

bool ReadSmtpReply(CSocketReader& reader, SOCKET socket, int expected) {
  int code = 0;
  if (!ReadSmtpReplyCode(reader, &code)) return false;
  // Only the first digit is compared: with 250 expected, 251 is accepted. A malformed line gives
  // 0, which never matches.
  if (code / 100 == expected / 100) return true;
  SendLine(socket, "QUIT");
  return false;
}
