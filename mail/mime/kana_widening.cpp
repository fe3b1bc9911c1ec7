#include "mail/mime/kana_widening.h"

#include <string>

#include "platform/sjis.h"

namespace {

const unsigned char kFirstKana = 0xA1;
const unsigned char kLastKana = 0xDF;
const unsigned char kVoicedMark = 0xDE;
const unsigned char kSemiVoicedMark = 0xDF;

// Full-width counterparts of 0xA1-0xDF, as code page 932 codes.
const unsigned short kFullWidth[kLastKana - kFirstKana + 1] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,  // ｡｢｣､･ｦｧｨ
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,  // ｩｪｫｬｭｮｯｰ
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,  // ｱｲｳｴｵｶｷｸ
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,  // ｹｺｻｼｽｾｿﾀ
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,  // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,  // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,  // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,          // ﾙﾚﾛﾜﾝﾞﾟ
};

const unsigned char kKanaU = 0xB3;  // ｳ, whose voiced form ヴ lies apart
const unsigned short kVoicedU = 0x8394;

bool IsKana(unsigned char c) {
  return c >= kFirstKana && c <= kLastKana;
}

// The full-width code of the letter c combined with the mark, or 0 when that
// combination has no letter of its own. The voiced letters follow their plain
// ones directly, the semi-voiced ones two places after.
unsigned short Combined(unsigned char c, unsigned char mark) {
  bool hToHo = c >= 0xCA && c <= 0xCE;  // ﾊﾋﾌﾍﾎ
  if (mark == kSemiVoicedMark) return hToHo ? kFullWidth[c - kFirstKana] + 2 : 0;
  if (mark != kVoicedMark) return 0;
  if (c == kKanaU) return kVoicedU;
  bool kaToTo = c >= 0xB6 && c <= 0xC4;  // ｶ to ﾄ
  return (kaToTo || hToHo) ? kFullWidth[c - kFirstKana] + 1 : 0;
}

void AppendCode(std::string& out, unsigned short code) {
  out += char(code >> 8);
  out += char(code & 0xFF);
}

}  // namespace

bool HasHalfWidthKana(const char* text, size_t length) {
  for (size_t i = 0; i < length; i += sjis::CharLength(text, i, length)) {
    if (IsKana(static_cast<unsigned char>(text[i]))) return true;
  }
  return false;
}

void ToFullWidthKana(CString& text) {
  const std::string& in = text.str();
  if (!HasHalfWidthKana(in.data(), in.size())) return;
  std::string out;
  out.reserve(in.size() * 2);
  for (size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (!IsKana(c)) {
      size_t n = sjis::CharLength(in.data(), i, in.size());
      out.append(in, i, n);
      i += n;
      continue;
    }
    unsigned char next = i + 1 < in.size() ? static_cast<unsigned char>(in[i + 1]) : 0;
    unsigned short combined = Combined(c, next);
    AppendCode(out, combined ? combined : kFullWidth[c - kFirstKana]);
    i += combined ? 2 : 1;
  }
  text = CString(std::move(out));
}
