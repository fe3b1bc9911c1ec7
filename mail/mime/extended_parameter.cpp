/*
 * Reads an RFC 2231 parameter out of a header field's tokens. Collect keeps, for each section
 * number under the given name, the first "key=value" token found; Join concatenates sections 0, 1,
 * 2 and on while they follow one another, taking the charset from an encoded section 0 and
 * percent-decoding every encoded section. GetExtendedParameter then converts those bytes from that
 * charset to Shift_JIS, or gives them unchanged when there is no charset or the converter cannot
 * open it.
 */
#include "mail/mime/extended_parameter.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <map>

#include "mail/mime/header_field.h"
#include "platform/charset_converter.h"
#include "platform/url_decode.h"

namespace {

// A name is split into few sections; the bound keeps a hostile field from
// making the map large.
constexpr int kMaxSection = 999;

// One numbered piece of the value; encoded is true when its key ends in '*', so that the value is
// percent-encoded.
struct Section {
  bool encoded = false;
  std::string value;
};

// Strips the characters of blanks from both ends; a text made only of them gives an empty string.
std::string Trimmed(const std::string& text, const char* blanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The section a key "name*", "name*N" or "name*N*" stands for, or -1.
int SectionOf(const std::string& key, const char* name, bool& encoded) {
  const size_t length = strlen(name);
  // The key must be longer than name, so a plain "name" without a '*' gives -1; name is matched
  // without regard to letter case.
  if (key.size() <= length || strncasecmp(key.c_str(), name, length) != 0) return -1;
  if (key[length] != '*') return -1;
  std::string rest = key.substr(length + 1);
  // A bare "name*" is section 0, always encoded.
  if (rest.empty()) {
    encoded = true;
    return 0;
  }
  encoded = rest.back() == '*';
  if (encoded) rest.pop_back();
  // "name**" leaves rest empty here and gives -1; at most three digits are read.
  if (rest.empty() || rest.size() > 3) return -1;
  for (char c : rest) {
    if (!isdigit(static_cast<unsigned char>(c))) return -1;
  }
  // A leading zero is refused: "name*01" gives -1, while "name*0" is section 0.
  if (rest.size() > 1 && rest[0] == '0') return -1;
  const int section = std::stoi(rest);
  return section <= kMaxSection ? section : -1;
}

// %XX to its byte; a '%' without two hex digits stays as it is.
std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // When fewer than two characters follow a '%', or one of them is not hex, the '%' is copied as
    // it is: "a%2" and "%4G" stay unchanged.
    const int high = i + 2 < text.size() && text[i] == '%' ? HexDigitValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
    if (low >= 0) {
      out += char(high << 4 | low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void Collect(CMailHeaderField& field, const char* name, std::map<int, Section>& sections) {
  std::string token;
  for (int n = 0; field.GetToken(n, token); ++n) {
    const size_t equals = token.find('=');
    if (equals == std::string::npos) continue;
    Section section;
    const int number = SectionOf(Trimmed(token.substr(0, equals), " "), name, section.encoded);
    // When two tokens carry the same section number, only the first is kept.
    if (number < 0 || sections.count(number)) continue;
    // Blanks and double quotes are trimmed from both ends of the value.
    section.value = Trimmed(token.substr(equals + 1), " \"");
    sections[number] = std::move(section);
  }
}

// The bytes of the sections from 0 on while they follow one another, and the
// charset the first one names.
std::string Join(std::map<int, Section>& sections, std::string& charset) {
  std::string bytes;
  // Stops at the first missing number: sections 0, 1 and 3 give the bytes of 0 and 1 only.
  for (int n = 0; sections.count(n); ++n) {
    Section& section = sections[n];
    std::string value = section.value;
    // Only section 0 holds charset'language'. The language between the quotes is dropped. Without
    // two quotes, the whole value is kept and charset stays empty.
    if (n == 0 && section.encoded) {
      const size_t quote = value.find('\'');
      const size_t second = quote == std::string::npos ? quote : value.find('\'', quote + 1);
      if (second != std::string::npos) {
        charset = value.substr(0, quote);
        value.erase(0, second + 1);
      }
    }
    bytes += section.encoded ? PercentDecode(value) : value;
  }
  return bytes;
}

}  // namespace

bool GetExtendedParameter(CMailHeaderField& field, const char* name, std::string& out) {
  std::map<int, Section> sections;
  Collect(field, name, sections);
  // Later sections without a section 0 do not count as the parameter.
  if (!sections.count(0)) return false;
  std::string charset;
  const std::string bytes = Join(sections, charset);
  CCharsetConverter converter;
  if (charset.empty() || !converter.Open(charset.c_str())) {
    out = bytes;
    return true;
  }
  out.clear();
  converter.Convert(bytes.data(), bytes.size(), out, Unmappable::kGeta);
  return true;
}
