#include "mail/net/protocol_argument.h"

#include <cstring>

bool IsSafeProtocolArgument(const char* text) {
  return text && std::strpbrk(text, "\r\n") == nullptr;
}
