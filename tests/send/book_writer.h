// Writes address book files from their layout, for the tests: the header of
// each version with its form of flags, then the three object sessions. Values
// repeated within an entry dictionary are written once and referred back to,
// as a writer that shares equal objects does.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace booktest {

struct BookEntry {
  std::string name;
  std::vector<std::pair<int32_t, std::string>> fields;
};

struct BookLayout {
  uint32_t version = 201;   // 5, 100, 200 or 201 (or any, to test refusal)
  bool scrambled = false;   // strings of values and names scrambled
  std::string password;     // plain; a password flag is set when not empty
  std::string displayName;  // version 200 only
  char trueByte = '1';      // how versions 200 and 201 write a set flag
  bool shareValues = true;  // repeated field texts become back-references
  std::vector<BookEntry> entries;
};

// Little-endian pieces of the object stream.
class StreamWriter {
 public:
  void Byte(uint8_t value) { m_bytes += char(value); }
  void Short(uint16_t value);
  void Word(uint32_t value);
  void String(const std::string& text);
  void Marker() { Word(0x8888); }
  void Tag(uint16_t tag) { Short(tag); }
  void Reference(uint32_t number) {
    Short(0xFFFF);
    Word(number);
  }
  const std::string& Bytes() const { return m_bytes; }
  std::string& Bytes() { return m_bytes; }

 private:
  std::string m_bytes;
};

// A scrambled text as the system's scrambler makes it (a fixed seed).
std::string Scramble(const std::string& text);

// The header of a book: version, flags, password, display name.
void WriteHeader(const BookLayout& layout, StreamWriter& out);
// A whole book.
std::string WriteBook(const BookLayout& layout);

}  // namespace booktest
