// Text in any charset the C library's iconv knows, converted to code page 932.
// Characters code page 932 cannot hold are not dropped: the caller chooses what
// stands for them, by what the output is read as.
#pragma once
#include <iconv.h>

#include <cstddef>
#include <string>

enum class Unmappable {
  kGeta,           // the geta mark 0x81AC (text that is not HTML)
  kCharRef,        // "&#x1F600;" (HTML source, parsed later)
  kMarkedCharRef,  // kCharRefMark, hex, ';' (plain text the HTML escape turns into a reference)
};

// What stands for an unmappable character under kGeta.
constexpr char kGetaMark[] = "\x81\xAC";

// Two control bytes that text never holds together: an escaping filter that
// meets them turns the hex digits up to ';' into a character reference.
constexpr char kCharRefMark[] = "\x7F\x1B";

class CCharsetConverter {
 public:
  CCharsetConverter() = default;
  ~CCharsetConverter();
  CCharsetConverter(const CCharsetConverter&) = delete;
  CCharsetConverter& operator=(const CCharsetConverter&) = delete;

  // False when iconv does not know the charset.
  bool Open(const char* charset);
  // Appends the code page 932 form of in to out. Stateful charsets keep their
  // state from call to call; a malformed byte stands as an unmappable character.
  void Convert(const char* in, size_t length, std::string& out, Unmappable how);

 private:
  void ConvertUtf8(const char* in, size_t length, std::string& out, Unmappable how);
  void ConvertIconv(const char* in, size_t length, std::string& out, Unmappable how);

  iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
  bool m_utf8 = false;
};

// Appends what stands for the unmappable code point cp.
void AppendUnmappable(std::string& out, char32_t cp, Unmappable how);

// Length of the marked reference that text starts with (kCharRefMark, one to
// six hex digits of a code point up to 0x10FFFF, ';'), its code point going to
// cp; 0 when text starts with none.
size_t ParseMarkedCharRef(const char* text, char32_t& cp);
