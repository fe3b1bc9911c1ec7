/*
 * Converts Shift_JIS to ISO-2022-JP in one pass. AppendJis tracks whether the two-byte set is
 * active and writes an escape only when the kind of character changes. PairToJis maps each pair by
 * arithmetic.
 */
#include "mail/mime/sjis_to_jis.h"

#include <string>

#include "platform/sjis.h"

namespace {

const char kToTwoByte[] = "\x1B$B";
const char kToAscii[] = "\x1B(B";
const unsigned char kGeta[2] = {0x22, 0x2E};

bool IsTrailByte(unsigned char c) {
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

bool IsJisByte(unsigned j) {
  return j >= 0x21 && j <= 0x7E;
}

// The JIS X 0208 row and cell of a Shift_JIS pair; false when the pair names
// no character there (a bad trail byte, or the user-defined and extension
// rows of code page 932).
bool PairToJis(unsigned char lead, unsigned char trail, unsigned char out[2]) {
  if (!IsTrailByte(trail)) return false;
  // Lead bytes from 0xE0 continue after 0x9F, so 0x40 is taken off to close the gap, and each lead
  // covers two JIS rows. For 0x82 0xA0 the row is 1 and j1 is 0x23; the trail is at least 0x9F, so
  // j1 becomes 0x24 and j2 is 0x22.
  unsigned row = (lead >= 0xE0 ? lead - 0x40u : lead) - 0x81u;
  unsigned j1 = row * 2 + 0x21;
  unsigned j2;
  if (trail >= 0x9F) {
    ++j1;
    j2 = trail - 0x7Eu;
  } else {
    // Trails below 0x80 map 0x40 to 0x21. Above 0x7F one more is taken off to skip 0x7F, so 0x80
    // gives 0x60.
    j2 = trail - (trail >= 0x80 ? 0x20u : 0x1Fu);
  }
  // Rows past the range fail here: lead 0xF0 gives j1 0x7F.
  if (!IsJisByte(j1) || !IsJisByte(j2)) return false;
  out[0] = static_cast<unsigned char>(j1);
  out[1] = static_cast<unsigned char>(j2);
  return true;
}

void AppendJis(const char* text, size_t length, std::string& out) {
  bool twoByte = false;
  for (size_t i = 0; i < length;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (twoByte) out += kToAscii;
      twoByte = false;
      out += char(c);
      ++i;
      continue;
    }
    bool pair = sjis::IsLeadByte(c);
    if (pair && i + 1 >= length) break;  // half a character: dropped
    if (!twoByte) out += kToTwoByte;
    twoByte = true;
    unsigned char jis[2];
    if (!pair || !PairToJis(c, static_cast<unsigned char>(text[i + 1]), jis)) {
      jis[0] = kGeta[0];
      jis[1] = kGeta[1];
    }
    out.append(reinterpret_cast<const char*>(jis), 2);
    i += pair ? 2 : 1;
  }
  if (twoByte) out += kToAscii;
}

}  // namespace

void SjisToJis(CString& text) {
  std::string out;
  out.reserve(size_t(text.GetLength()) + 16);
  AppendJis(text.c_str(), size_t(text.GetLength()), out);
  text = CString(std::move(out));
}

bool HasNonAsciiByte(const CString& text) {
  for (char c : text.str()) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}
