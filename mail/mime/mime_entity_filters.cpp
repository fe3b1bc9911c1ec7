// Filter builders of CMimeEntity: which converter a part's text passes on its
// way out. The decoder, line-buffer and enriched-text builders of the
// rendering chain are in entity_filter_chain.cpp.
#include <memory>
#include <string>

#include "mail/mime/charset_filters.h"
#include "mail/mime/mime_entity.h"

namespace {

std::unique_ptr<COutputFilter> FilterForHint(COutputFilter* next, int charsetHint) {
  switch (charsetHint) {
    case CMimeEntity::kHintSjis:
    case CMimeEntity::kHintJis:
      return std::make_unique<CJisToSjisFilter>(next);
    case CMimeEntity::kHintEuc:
      return std::make_unique<CEucToSjisFilter>(next);
    default:
      return nullptr;
  }
}

bool IsJisName(const CString& name) {
  if (name.GetLength() >= 11 && name.Left(11).CompareNoCase("iso-2022-jp") == 0) return true;
  static const char* const kNames[] = {"shift_jis",   "shift-jis",   "x-sjis", "sjis",
                                       "csiso2022jp", "windows-31j", "cp932",  "ms_kanji"};
  for (const char* known : kNames) {
    if (name.CompareNoCase(known) == 0) return true;
  }
  return false;
}

// Any charset iconv knows besides the Japanese ones; null when it knows none.
std::unique_ptr<COutputFilter> FilterForCharset(COutputFilter* next, const std::string& charset,
                                                Unmappable how) {
  auto filter = std::make_unique<CCharsetToSjisFilter>(next, how);
  if (!filter->Open(charset.c_str())) return nullptr;
  return filter;
}

}  // namespace

// ISO-2022-JP, Shift_JIS and a charset iconv does not know are read as
// ISO-2022-JP: the converter passes Shift_JIS and ASCII through unchanged.
// EUC-JP goes to its own converter under each of its names, or its kana would
// be misread. Every other charset goes through iconv.
std::unique_ptr<COutputFilter> CMimeEntity::CreateCharsetFilter(COutputFilter* next,
                                                                int charsetHint, Unmappable how) {
  if (!GetContentTypeField()) return FilterForHint(next, charsetHint);
  if (!IsType("text") && !IsEmbeddedMessage()) return nullptr;
  std::string charset;
  if (!GetContentTypeField()->GetParameter("charset", charset)) {
    return FilterForHint(next, charsetHint);
  }
  const CString name(charset);
  if (name.CompareNoCase("euc-jp") == 0 || name.CompareNoCase("x-euc-jp") == 0 ||
      name.CompareNoCase("x-euc") == 0) {
    return std::make_unique<CEucToSjisFilter>(next);
  }
  if (name.CompareNoCase("us-ascii") == 0) return nullptr;
  if (!IsJisName(name)) {
    if (auto filter = FilterForCharset(next, charset, how)) return filter;
  }
  return std::make_unique<CJisToSjisFilter>(next);
}
