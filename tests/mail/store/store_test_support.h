// Helpers for the mail-store tests: a message from its text, the expected
// bytes of a cache or list file, and a store over a temporary user folder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mail/mime/mime_entity.h"

namespace storetest {

// The message of a text whose lines end in LF.
std::unique_ptr<CMimeEntity> ParseMessage(const std::string& text);

// The bytes of a file in the order the format gives them.
class Bytes {
 public:
  Bytes& Word(uint16_t v) {
    m_bytes += char(v & 0xFF);
    m_bytes += char(v >> 8);
    return *this;
  }
  Bytes& Int(int32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes += char((uint32_t(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& Flag(bool v) {
    m_bytes += char(v ? 1 : 0);
    return *this;
  }
  // A version-257 string.
  Bytes& Str(std::string_view s) {
    if (s.size() < 0xFFFF) {
      Word(uint16_t(s.size()));
      m_bytes.append(s);
    } else {
      Word(0xFFFF);
      m_bytes.append(s);
      m_bytes += '\0';
    }
    return *this;
  }
  // A version-256 string.
  Bytes& OldStr(std::string_view s) {
    m_bytes.append(s);
    m_bytes += '\0';
    return *this;
  }
  const std::string& str() const { return m_bytes; }

 private:
  std::string m_bytes;
};

}  // namespace storetest
