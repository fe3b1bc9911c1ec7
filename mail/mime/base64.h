// Base64 (RFC 2045 alphabet) of a byte buffer, both directions.
#pragma once
#include <cstddef>

#include "platform/cstring.h"
#include "platform/types.h"

// The alphabets: the usual one, and the one of IMAP4 mailbox names, which has ','
// in place of '/' and no '=' padding.
enum class Base64Alphabet { kStandard, kMailboxName };

// Appends the base64 form of length bytes to text ('=' padding, no line breaks).
void Base64Encode(const void* bytes, int length, CString& text);
// The same into out, which must hold Base64EncodedLength(length) characters;
// answers the end of what was written. Without padding a last byte gives two
// characters and a last two bytes three.
char* Base64EncodeTo(const void* bytes, size_t length, char* out,
                     Base64Alphabet alphabet = Base64Alphabet::kStandard);
inline size_t Base64EncodedLength(size_t length) {
  return (length + 2) / 3 * 4;
}

// Appends the bytes that length base64 characters stand for to text. Characters
// outside the alphabet are skipped; '=' ends a group; an unfinished group at the
// end is ignored.
void Base64Decode(const char* chars, int length, CString& text);

// The decoding state shared by the decoders: six-bit values collected until a
// group of four is complete. A group left unfinished carries over to the next
// call, so a line break inside a group does not lose bytes.
class CBase64Decoder {
 public:
  explicit CBase64Decoder(Base64Alphabet alphabet = Base64Alphabet::kStandard);
  // Decodes length characters into out and answers the number of bytes written.
  // out must hold at least MaxDecodedLength(length) bytes.
  int Decode(const char* chars, size_t length, BYTE* out);
  // Bytes of an unfinished group at the end of the input (two characters give one
  // byte, three give two); answers their number (0-2) written to out.
  int Finish(BYTE* out);
  void Reset() { m_bits = 0, m_count = 0; }

  static size_t MaxDecodedLength(size_t length) { return (length + 3) / 4 * 3 + 3; }

 private:
  const BYTE* m_values;  // each character's six-bit value, or a mark
  DWORD m_bits = 0;      // the pending values, six bits each
  int m_count = 0;       // 0-3 values pending
};
