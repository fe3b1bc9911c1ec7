/*
 * Builds a book file in memory in the order a reader takes it: the header, then three sessions
 * each opened by a marker word. The first session holds the entry list, the second a dictionary
 * from entry name to index, and the third a dictionary from entry name to its fields. StreamWriter
 * writes numbers little-endian and strings as a 32-bit length followed by their bytes. Only the
 * third session scrambles text, and only that session shares repeated values.
 */
#include "tests/send/book_writer.h"

#include <map>

#include "base/byte_buffer.h"
#include "base/scrambler.h"

namespace booktest {
namespace {

enum : uint16_t {
  kList = 0x8033,
  kDictionary = 0x8022,
  kAssociation = 0x8008,
  kInt = 0x800A,
  kText = 0x800B,
  kDataValue = 1001,
  kSimpleData = 1002,
  kMemberName = 1004,
};

// Versions 5 and 100 write a flag as a 32-bit word. The others write one byte: trueByte when set,
// '0' otherwise.
void Flag(const BookLayout& layout, bool value, StreamWriter& out) {
  if (layout.version == 5 || layout.version == 100) {
    out.Word(value ? 1 : 0);
  } else {
    out.Byte(value ? uint8_t(layout.trueByte) : uint8_t('0'));
  }
}

// Numbers the records of one session as a reader will.
class Session {
 public:
  // Every session begins with the marker, and its record numbers start again from 1.
  explicit Session(StreamWriter& out) : m_out(out) { m_out.Marker(); }
  // Writes the tag and returns that record's number, which a later Reference points back to.
  uint32_t Begin(uint16_t tag) {
    m_out.Tag(tag);
    return ++m_count;
  }
  StreamWriter& Out() { return m_out; }

 private:
  StreamWriter& m_out;
  uint32_t m_count = 0;
};

// Only the entry dictionary passes its names and values through here, so the list and the name
// dictionary keep names plain.
std::string Stored(const BookLayout& layout, const std::string& text) {
  return layout.scrambled ? Scramble(text) : text;
}

void WriteEntryList(const BookLayout& layout, StreamWriter& out) {
  Session session(out);
  session.Begin(kList);
  out.Word(uint32_t(layout.entries.size()));
  for (const BookEntry& entry : layout.entries) {
    session.Begin(kSimpleData);
    out.String(entry.name);  // never scrambled
    out.Word(7);
    out.Byte(255);
    out.String("first");
    out.String("");
  }
}

void WriteNameDictionary(const BookLayout& layout, StreamWriter& out) {
  Session session(out);
  session.Begin(kDictionary);
  out.Word(uint32_t(layout.entries.size()));
  // Each name maps to its position in entries, counting from 0.
  int32_t index = 0;
  for (const BookEntry& entry : layout.entries) {
    session.Begin(kAssociation);
    session.Begin(kText);
    out.String(entry.name);
    session.Begin(kInt);
    out.Word(uint32_t(index++));
  }
}

void WriteField(const BookLayout& layout, const std::pair<int32_t, std::string>& field,
                Session& session, std::map<std::string, uint32_t>& values) {
  StreamWriter& out = session.Out();
  session.Begin(kAssociation);
  session.Begin(kInt);
  out.Word(uint32_t(field.first));
  auto shared = values.find(field.second);
  // With shareValues set, a text already written in this session becomes a reference to its first
  // record. With it off, every copy is written out in full.
  if (layout.shareValues && shared != values.end()) {
    out.Reference(shared->second);
    return;
  }
  // Only a newly written value records its number. The map is keyed by the plain text, before
  // scrambling.
  values[field.second] = session.Begin(kDataValue);
  out.String(Stored(layout, field.second));
}

void WriteEntryDictionary(const BookLayout& layout, StreamWriter& out) {
  Session session(out);
  session.Begin(kDictionary);
  out.Word(uint32_t(layout.entries.size()));
  std::map<std::string, uint32_t> values;
  for (const BookEntry& entry : layout.entries) {
    session.Begin(kAssociation);
    session.Begin(kMemberName);
    out.String(Stored(layout, entry.name));
    out.Word(1);
    out.Word(0);
    session.Begin(kDictionary);
    out.Word(uint32_t(entry.fields.size()));
    for (const auto& field : entry.fields) WriteField(layout, field, session, values);
  }
}

}  // namespace

void StreamWriter::Short(uint16_t value) {
  Byte(uint8_t(value));
  Byte(uint8_t(value >> 8));
}

void StreamWriter::Word(uint32_t value) {
  Short(uint16_t(value));
  Short(uint16_t(value >> 16));
}

void StreamWriter::String(const std::string& text) {
  Word(uint32_t(text.size()));
  m_bytes += text;
}

std::string Scramble(const std::string& text) {
  CByteBuffer out;
  return ScrambleTextWithSeed(out, text.c_str(), 0x1234);
}

void WriteHeader(const BookLayout& layout, StreamWriter& out) {
  out.Word(layout.version);
  Flag(layout, true, out);
  Flag(layout, layout.scrambled, out);
  Flag(layout, !layout.password.empty(), out);
  // A password is stored scrambled, and an absent one as an empty string.
  out.String(layout.password.empty() ? "" : Scramble(layout.password));
  // Only version 200 carries the display name after the password.
  if (layout.version == 200) out.String(layout.displayName);
}

std::string WriteBook(const BookLayout& layout) {
  StreamWriter out;
  WriteHeader(layout, out);
  WriteEntryList(layout, out);
  WriteNameDictionary(layout, out);
  // The three sessions must follow the header in this order, the order a reader takes them.
  WriteEntryDictionary(layout, out);
  return out.Bytes();
}

}  // namespace booktest
