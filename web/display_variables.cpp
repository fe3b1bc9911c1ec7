/*
 * Writes the DISPLAY_* page variables. Most of them pick an index from the current message,
 * mailbox row or forwarded part and expand the define line at that index of the page's line array.
 * The size writers work differently: ParseSizeFormat splits a tag argument into a mode and unit
 * texts, KeptSizeFormat keeps the result while the same key comes back, and WriteSize divides the
 * size and appends the unit. Each size entry point keeps its own thread_local cache, so threads
 * never share a parsed format.
 */
#include "web/display_variables.h"

#include <cstdio>
#include <cstdlib>

#include "base/text_utils.h"
#include "base/user_profile.h"
#include "mail/mime/mime_entity.h"
#include "platform/decimal.h"
#include "web/forward_body.h"
#include "web/page_output.h"
#include "web/tag_argument.h"
#include "web/template_page.h"

namespace {

const uint32_t kKiloByte = 1024;
const uint32_t kMegaByte = 1048576;
const uint32_t kGigaByte = 1073741824;

// A unit item loses one pair of enclosing double quotes.
CString UnitText(const CString& item) {
  int n = item.GetLength();
  // A lone quote (n = 1) is not stripped and comes back unchanged.
  if (n >= 2 && item[0] == '"' && item[n - 1] == '"') return item.Mid(1, n - 2);
  return item;
}

// Returns 1 only when every condition holds: forward mode, settings that offer parts, a message,
// and a forward attachment whose kind is 0. Any failed check gives 0. Because kind starts at -1, a
// call that leaves it unset also gives 0.
int ForwardLinkLine(CTemplatePage& page) {
  CUserProfile* profile = page.GetUserProfile();
  if (!page.GetForwardMode() || !profile || !OffersForwardParts(profile->GetForwardBody()))
    return 0;
  if (!page.GetMessage()) return 0;
  int kind = -1;
  if (!page.GetForwardAttachment(&kind)) return 0;
  return kind == 0 ? 1 : 0;
}

}  // namespace

void WriteDisplayMailImage(CTemplatePage& page, const CString&, CPageOutput& output) {
  const int line = (page.GetCurrentReadStatus() == 1 ? 2 : 0) + (page.GetPartCount() > 0 ? 1 : 0);
  page.ExpandDefineLine(page.GetMailImageLines()[line], output, false);
}

void WriteDisplayPriority(CTemplatePage& page, const CString&, CPageOutput& output) {
  int line = 4;
  switch (page.GetCurrentPriority()) {
    case 1:
      line = 3;
      break;
    case 2:
      line = 2;
      break;
    case 4:
      line = 1;
      break;
    case 5:
      line = 0;
      break;
  }
  page.ExpandDefineLine(page.GetPriorityLines()[line], output, false);
}

namespace {

// The mode and unit texts of a size tag's argument.
struct SizeFormat {
  int mode = 0;
  CString units[3] = {" Bytes", " KBytes", " MBytes"};
};

void ParseSizeFormat(const char* argument, SizeFormat& format) {
  // The reset matters because the same object is reused: units missing from the argument must
  // return to their defaults, not keep the previous key's texts.
  format = SizeFormat();
  CStringList items;
  SplitQuotedToList(argument, items, ',', false);
  // An empty argument parses as mode 0. This also ensures the list has a head, so the loop below
  // may start from the second item.
  if (items.IsEmpty()) items.AddTail("0");
  format.mode = decimal::ToInt32(items.GetHead());
  // A mode outside 0 to 3 falls back to 0.
  if (format.mode < 0 || format.mode > 3) format.mode = 0;
  int unit = 0;
  // Items after the mode fill the units in order, and any beyond three are ignored. For example,
  // "1,K" gives mode 1 with units " Bytes", "K", " MBytes".
  for (auto item = ++items.begin(); item != items.end() && unit < 3; ++item) {
    format.units[unit++] = UnitText(*item);
  }
}

// A size format split once for as long as the same key (the argument, or the
// tag that holds it) comes back: a list asks with the same one on every row.
class KeptSizeFormat {
 public:
  template <class ArgumentOf>
  const SizeFormat& For(const char* key, ArgumentOf argumentOf) {
    // m_parsed forces the first parse even when the key equals the initially empty m_key.
    if (!m_parsed || m_key.str() != key) {
      ParseSizeFormat(argumentOf(key), m_format);
      m_key = key;
      m_parsed = true;
    }
    return m_format;
  }

 private:
  bool m_parsed = false;
  CString m_key;
  SizeFormat m_format;
};

void WriteSize(CPageOutput& output, uint32_t size, const SizeFormat& format) {
  int mode = format.mode;
  // In mode 3, sizes up to 1 MiB are shown in bytes, up to 1 GiB in KB, and larger ones in MB. For
  // example, 2000000 is in the KB range and writes 2000000/1024 = 1953, with the fraction
  // truncated.
  if (mode == 3) mode = size <= kMegaByte ? 0 : size <= kGigaByte ? 1 : 2;
  const uint32_t divisors[3] = {1, kKiloByte, kMegaByte};
  output.WriteNumber(size / divisors[mode]);
  output.Write(format.units[mode]);
}

}  // namespace

void WriteMailSize(CPageOutput& output, uint32_t size, const char* argument) {
  // A null argument is keyed as "".
  thread_local KeptSizeFormat kept;
  const SizeFormat& format =
      kept.For(argument ? argument : "", [](const char* key) { return key; });
  WriteSize(output, size, format);
}

CString FormatMailSize(uint32_t size, const char* argument) {
  CStringPageOutput text;
  WriteMailSize(text, size, argument);
  // The explicit length copies the whole written text.
  return CString(text.GetText().c_str(), int(text.GetText().size()));
}

void WriteDisplayMailSize(CTemplatePage& page, const CString& tag, CPageOutput& output) {
  uint32_t size = 0;
  // A message without a size writes nothing.
  if (!page.GetCurrentSize(size)) return;
  thread_local KeptSizeFormat kept;
  // The whole tag is the key, so the argument is extracted again only when the tag changes.
  const SizeFormat& format = kept.For(tag, [](const char* key) { return ExtractTagArgument(key); });
  WriteSize(output, size, format);
}

void WriteDisplayMailboxImage(CTemplatePage& page, const CString&, CPageOutput& output) {
  int line = page.GetRepeatIndex() == 0 ? 1 : 0;
  page.ExpandDefineLine(page.GetMailboxImageLines()[line], output, false);
}

// The link of line 1 puts its values into a script string inside an
// attribute, so they are escaped for the script first.
void WriteDisplayForwardLink(CTemplatePage& page, const CString&, CPageOutput& output) {
  int line = ForwardLinkLine(page);
  page.ExpandDefineLine(page.GetForwardLinkLines()[line], output, line == 1);
}
