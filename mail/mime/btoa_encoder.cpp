/*
 * Encodes bytes as btoa text. EncodeBytes gathers groups of four, EncodeGroup turns each into
 * base-85 characters through PutWord, and PutChar places them on lines of fixed length, adding
 * version 5's check character at each line end. Finish pads the last group, closes the open line
 * and writes the end line with the count and checksums. All output collects in the block inherited
 * from CEncodeFilter.
 */
#include "mail/mime/btoa_encoder.h"

#include <cinttypes>
#include <cstdio>

#include "mail/mime/encoded_file_name.h"

namespace {

constexpr int kClassicLine = 78;
constexpr int kVersion5Line = 77;
constexpr DWORD kFourBlanks = 0x20202020;

}  // namespace

CBtoaEncoder::CBtoaEncoder(COutputFilter* next, const char* name, bool classicForm)
    : CEncodeFilter(next),
      m_version5(!classicForm),
      m_lineLength(classicForm ? kClassicLine : kVersion5Line),
      m_room(m_lineLength) {
  // The 78 is the full line width: 77 characters plus the check character.
  CString line =
      classicForm ? CString("xbtoa Begin") : "xbtoa5 78 " + MakeEncodedFileName(name) + " Begin";
  line += "\r\n";
  Put(line.c_str(), size_t(line.GetLength()));
}

COutputFilter* CBtoaEncoder::WriteBytes(const void* bytes, int count) {
  if (bytes && count > 0) EncodeBytes(bytes, size_t(count));
  return this;
}

void CBtoaEncoder::EncodeBytes(const void* bytes, size_t count) {
  const BYTE* p = static_cast<const BYTE*>(bytes);
  // Counts the bytes as given, not the zero padding Finish adds, so the end line's N is the real
  // length.
  m_byteCount += count;
  for (size_t i = 0; i < count; ++i) {
    m_group[m_groupCount++] = p[i];
    if (m_groupCount == 4) {
      EncodeGroup(m_group);
      m_groupCount = 0;
    }
  }
}

// The classic form sums the bytes, version 5 the characters (in PutChar).
void CBtoaEncoder::EncodeGroup(const BYTE* group) {
  if (!m_version5) {
    for (int i = 0; i < 4; ++i) UpdateChecksums(group[i]);
  }
  PutWord((DWORD(group[0]) << 24) | (DWORD(group[1]) << 16) | (DWORD(group[2]) << 8) | group[3]);
}

void CBtoaEncoder::PutWord(DWORD value) {
  if (value == 0) return PutChar('z');
  if (m_version5 && value == kFourBlanks) return PutChar('y');
  char digits[5];
  // Base-85 digits, most significant first; for example 0xFFFFFFFF gives "s8W-!".
  for (int i = 4; i >= 0; --i, value /= 85) digits[i] = char(value % 85 + '!');
  for (char c : digits) PutChar(c);
}

void CBtoaEncoder::UpdateChecksums(DWORD value) {
  m_eor ^= value;
  m_sum += value + 1;
  m_rot = ((m_rot << 1) | (m_rot >> 31)) + value;
}

void CBtoaEncoder::PutChar(char c) {
  Put(c);
  if (m_version5) UpdateChecksums(BYTE(c));
  // Once the line is full, version 5 appends its running character sum, reduced to one base-85
  // character, before the line break.
  if (--m_room > 0) return;
  if (m_version5) Put(char(m_sum % 85 + '!'));
  PutLineEnd();
  m_room = m_lineLength;
}

bool CBtoaEncoder::Finish() {
  if (m_groupCount) {
    while (m_groupCount < 4) m_group[m_groupCount++] = 0;
    EncodeGroup(m_group);
    m_groupCount = 0;
  }
  if (m_room != m_lineLength) {
    if (m_version5) Put(char(m_sum % 85 + '!'));
    PutLineEnd();
  }
  char line[160];
  int n =
      snprintf(line, sizeof line,
               "xbtoa End N %" PRIu64 " %" PRIx64 " E %" PRIx32 " S %" PRIx32 " R %" PRIx32 "\r\n",
               m_byteCount, m_byteCount, m_eor, m_sum, m_rot);
  Put(line, size_t(n));
  return CEncodeFilter::Finish();
}
