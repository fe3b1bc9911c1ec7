#include "mail/net/protocol_argument.h"

#include <cstring>

BOOL IsSafeProtocolArgument(const char* text) {
  return text && std::strpbrk(text, "\r\n") == nullptr;
}
