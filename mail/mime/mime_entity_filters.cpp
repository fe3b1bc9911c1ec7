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

}  // namespace

// A named charset other than EUC-JP and us-ascii is read as ISO-2022-JP: the
// converter passes Shift_JIS and ASCII through unchanged. EUC-JP goes to its
// own converter under each of its names, or its kana would be misread.
std::unique_ptr<COutputFilter> CMimeEntity::CreateCharsetFilter(COutputFilter* next,
                                                                int charsetHint) {
  if (!m_contentTypeField) return FilterForHint(next, charsetHint);
  if (!IsType("text") && !IsEmbeddedMessage()) return nullptr;
  std::string charset;
  if (!m_contentTypeField->GetParameter("charset", charset)) {
    return FilterForHint(next, charsetHint);
  }
  const CString name(charset);
  if (name.CompareNoCase("euc-jp") == 0 || name.CompareNoCase("x-euc-jp") == 0 ||
      name.CompareNoCase("x-euc") == 0) {
    return std::make_unique<CEucToSjisFilter>(next);
  }
  if (name.CompareNoCase("us-ascii") == 0) return nullptr;
  return std::make_unique<CJisToSjisFilter>(next);
}
