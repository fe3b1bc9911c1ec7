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

void Flag(const BookSpec& spec, bool value, StreamWriter& out) {
  if (spec.version == 5 || spec.version == 100) {
    out.Word(value ? 1 : 0);
  } else {
    out.Byte(value ? uint8_t(spec.trueByte) : uint8_t('0'));
  }
}

// Numbers the records of one session as a reader will.
class Session {
 public:
  explicit Session(StreamWriter& out) : m_out(out) { m_out.Marker(); }
  uint32_t Begin(uint16_t tag) {
    m_out.Tag(tag);
    return ++m_count;
  }
  StreamWriter& Out() { return m_out; }

 private:
  StreamWriter& m_out;
  uint32_t m_count = 0;
};

std::string Stored(const BookSpec& spec, const std::string& text) {
  return spec.scrambled ? Scramble(text) : text;
}

void WriteEntryList(const BookSpec& spec, StreamWriter& out) {
  Session session(out);
  session.Begin(kList);
  out.Word(uint32_t(spec.entries.size()));
  for (const BookEntry& entry : spec.entries) {
    session.Begin(kSimpleData);
    out.String(entry.name);  // never scrambled
    out.Word(7);
    out.Byte(255);
    out.String("first");
    out.String("");
  }
}

void WriteNameDictionary(const BookSpec& spec, StreamWriter& out) {
  Session session(out);
  session.Begin(kDictionary);
  out.Word(uint32_t(spec.entries.size()));
  int32_t index = 0;
  for (const BookEntry& entry : spec.entries) {
    session.Begin(kAssociation);
    session.Begin(kText);
    out.String(entry.name);
    session.Begin(kInt);
    out.Word(uint32_t(index++));
  }
}

void WriteField(const BookSpec& spec, const std::pair<int32_t, std::string>& field,
                Session& session, std::map<std::string, uint32_t>& values) {
  StreamWriter& out = session.Out();
  session.Begin(kAssociation);
  session.Begin(kInt);
  out.Word(uint32_t(field.first));
  auto shared = values.find(field.second);
  if (spec.shareValues && shared != values.end()) {
    out.Reference(shared->second);
    return;
  }
  values[field.second] = session.Begin(kDataValue);
  out.String(Stored(spec, field.second));
}

void WriteEntryDictionary(const BookSpec& spec, StreamWriter& out) {
  Session session(out);
  session.Begin(kDictionary);
  out.Word(uint32_t(spec.entries.size()));
  std::map<std::string, uint32_t> values;
  for (const BookEntry& entry : spec.entries) {
    session.Begin(kAssociation);
    session.Begin(kMemberName);
    out.String(Stored(spec, entry.name));
    out.Word(1);
    out.Word(0);
    session.Begin(kDictionary);
    out.Word(uint32_t(entry.fields.size()));
    for (const auto& field : entry.fields) WriteField(spec, field, session, values);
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

void WriteHeader(const BookSpec& spec, StreamWriter& out) {
  out.Word(spec.version);
  Flag(spec, true, out);
  Flag(spec, spec.scrambled, out);
  Flag(spec, !spec.password.empty(), out);
  out.String(spec.password.empty() ? "" : Scramble(spec.password));
  if (spec.version == 200) out.String(spec.displayName);
}

std::string WriteBook(const BookSpec& spec) {
  StreamWriter out;
  WriteHeader(spec, out);
  WriteEntryList(spec, out);
  WriteNameDictionary(spec, out);
  WriteEntryDictionary(spec, out);
  return out.Bytes();
}

}  // namespace booktest
