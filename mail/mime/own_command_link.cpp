#include "mail/mime/own_command_link.h"

#include "platform/sjis.h"
#include "platform/url_decode.h"

namespace {

// One round of %XX decoding; browsers drop TAB, CR and LF anywhere in a URL.
std::string DecodedOnce(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
        HexDigitValue(text[i + 2]) >= 0) {
      out += char(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool NamesModule(std::string text) {
  sjis::MakeLower(&text[0], text.size());
  for (const char* name : {"qnentry", "qnpull", "qnpost", "qnshare"}) {
    if (text.find(name) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool CallsOwnCommand(const std::string& url) {
  // Each round of decoding can only shorten the text, so this ends; a name
  // hidden under any depth of encoding is found.
  std::string text = url;
  for (;;) {
    if (NamesModule(text)) return true;
    std::string decoded = DecodedOnce(text);
    if (decoded == text) return false;
    text = std::move(decoded);
  }
}
