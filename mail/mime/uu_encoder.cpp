/*
 * Encodes bytes as uuencode or xxencode text: the constructor writes the begin line, WriteBytes
 * cuts the input into 45-byte lines and holds a short tail between calls, and Finish encodes that
 * tail, the empty line and "end". Both alphabets go through the same EncodeLine, which only looks
 * characters up in m_alphabet.
 */
#include "mail/mime/uu_encoder.h"

#include <algorithm>
#include <cstring>

#include "mail/mime/encoded_file_name.h"
#include "mail/mime/xx_alphabet.h"

namespace {

constexpr size_t kLineBytes = CUuencodeFilter::kLineBytes;
// The count character, 15 groups of four characters for 45 bytes, and CR LF.
constexpr size_t kMaxLineChars = 1 + 60 + 2;

// Value v + 0x20, with the backquote for 0 so that no line ends in blanks.
constexpr char kUuAlphabet[] = "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";

}  // namespace

CUuencodeFilter::CUuencodeFilter(COutputFilter* next, const char* name, Alphabet alphabet)
    : CEncodeFilter(next), m_alphabet(alphabet == kXxencode ? kXxAlphabet : kUuAlphabet) {
  CString line = "begin 644 " + MakeEncodedFileName(name) + "\r\n";
  Put(line.c_str(), size_t(line.GetLength()));
}

COutputFilter* CUuencodeFilter::WriteBytes(const void* bytes, int count) {
  if (!bytes || count <= 0) return this;
  const BYTE* p = static_cast<const BYTE*>(bytes);
  const BYTE* end = p + count;
  while (p < end) {
    // With nothing held, whole lines are encoded straight from the input: 100 bytes make two lines
    // and leave 10 held.
    if (m_heldCount == 0 && size_t(end - p) >= kLineBytes) {
      EncodeLine(p, kLineBytes);
      p += kLineBytes;
      continue;
    }
    size_t n = std::min(size_t(end - p), kLineBytes - m_heldCount);
    memcpy(m_held + m_heldCount, p, n);
    m_heldCount += n;
    p += n;
    if (m_heldCount == kLineBytes) {
      EncodeLine(m_held, kLineBytes);
      m_heldCount = 0;
    }
  }
  return this;
}

// The count, then each group of three bytes (a short last one completed with
// zero bytes) as four six-bit characters.
void CUuencodeFilter::EncodeLine(const BYTE* bytes, size_t count) {
  char* out = Room(kMaxLineChars);
  *out++ = m_alphabet[count & 63];
  for (size_t i = 0; i < count; i += 3, out += 4) {
    BYTE b0 = bytes[i];
    BYTE b1 = i + 1 < count ? bytes[i + 1] : 0;
    BYTE b2 = i + 2 < count ? bytes[i + 2] : 0;
    out[0] = m_alphabet[b0 >> 2];
    out[1] = m_alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out[2] = m_alphabet[((b1 & 15) << 2) | (b2 >> 6)];
    out[3] = m_alphabet[b2 & 63];
  }
  out[0] = '\r';
  out[1] = '\n';
  Commit(out + 2);
}

bool CUuencodeFilter::Finish() {
  if (m_heldCount) EncodeLine(m_held, m_heldCount);
  m_heldCount = 0;
  // The zero-count line is the count character alone, then CR LF.
  EncodeLine(m_held, 0);
  Put("end\r\n", 5);
  return CEncodeFilter::Finish();
}
