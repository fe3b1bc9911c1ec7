/*
 * Keeps command arguments to a single command line naming a single message.
 */
#include "mail/net/protocol_argument.h"

#include <cstring>

#include "platform/decimal.h"

bool IsSafeProtocolArgument(const char* text) {
  return text && std::strpbrk(text, "\r\n") == nullptr;
}

bool IsMessageNumber(const char* text) {
  int64_t value = 0;
  // A null text gives false, as do signs, blanks and zero.
  return text && decimal::Parse(text, decimal::DigitsOnly(1, 4294967295LL), &value);
}
