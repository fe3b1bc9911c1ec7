// Header fields kept packed in one buffer shared by many messages (a list read
// from a file holds each message's fields there until one is asked for): for
// each field its name, then its value as stored, each a 32-bit length in host
// order followed by the bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Appends one packed text of length bytes; the bytes are left for the caller
// to append when text is null.
void AppendPackedText(std::string& packed, const char* text, size_t length);

// Reads the packed texts of a buffer from an offset on.
class CPackedReader {
 public:
  CPackedReader(const std::string& packed, size_t offset) : m_packed(packed), m_offset(offset) {}
  // The next text; false past the end of the buffer or at a text cut short.
  bool Next(std::string_view& text);

 private:
  const std::string& m_packed;
  size_t m_offset;
};
