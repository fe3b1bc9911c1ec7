// ISO-2022-JP to Shift_JIS (code page 932). A call converts one text (one line
// or one decoded header value); no state carries from one call to the next.
#pragma once
#include <cstddef>
#include <string>

#include "platform/cstring.h"

// Length of the known escape sequence at p (p[0] is ESC, the text ends at end),
// setting both flags for it; 0 for any other sequence, flags left as they were.
int ParseEscapeSequence(const char* p, const char* end, bool& twoByte, bool& kana);

// Converts text in place. A text that ends with half a double-byte character is
// left exactly as it was; an invalid JIS pair cuts the text at that point.
void JisToSjis(std::string& text);
inline void JisToSjis(CString& text) {
  JisToSjis(text.str());
}

// The conversion of in[0..length) into out (replaced). Answers false, with out
// unspecified, when the text must stay unconverted (half a character at its end).
// The filters use this form to avoid copying lines that need no conversion.
bool ConvertJisToSjis(const char* in, size_t length, std::string& out);
// The same into out, with room for length bytes; answers the converted length,
// -1 when the text must stay unconverted.
long ConvertJisToSjis(const char* in, size_t length, char* out);
// True when the text holds ESC or SO, the only bytes JisToSjis acts on.
bool NeedsJisConversion(const char* in, size_t length);

namespace jis {

// The JIS X 0208 to Shift_JIS arithmetic as two small tables, so that the
// conversion of a pair has no data-dependent branch.
struct PairTables {
  unsigned char lead[128];   // by row
  unsigned char trail[256];  // by (row odd) << 7 | cell
};

constexpr PairTables MakePairTables() {
  PairTables t{};
  for (unsigned j = 0x21; j <= 0x7E; ++j) {
    unsigned lead = ((j - 0x21) >> 1) + 0x81;
    t.lead[j] = static_cast<unsigned char>(lead > 0x9F ? lead + 0x40 : lead);
    t.trail[0x80 | j] = static_cast<unsigned char>(j <= 0x5F ? j + 0x1F : j + 0x20);
    t.trail[j] = static_cast<unsigned char>(j + 0x7E);
  }
  return t;
}

inline constexpr PairTables kPairTables = MakePairTables();

}  // namespace jis

// JIS X 0208 row and cell (0x21-0x7E each) to Shift_JIS; false when either byte
// lies outside 0x21-0x7E.
inline bool JisPairToSjis(unsigned j1, unsigned j2, unsigned char out[2]) {
  if (j1 - 0x21u > 0x5Du || j2 - 0x21u > 0x5Du) return false;
  out[0] = jis::kPairTables.lead[j1];
  out[1] = jis::kPairTables.trail[((j1 & 1) << 7) | j2];
  return true;
}
