#include "web/compose_body.h"

#include "base/setting_format.h"
#include "base/user_profile.h"
#include "mail/mime/html_escape_filters.h"
#include "mail/mime/line_end_filters.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter_chain.h"
#include "mail/mime/shown_text.h"
#include "web/address_list.h"
#include "web/html_output_filter.h"
#include "web/message_texts.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

const char kDefaultQuote[] = "> ";

// A lead-in or closing line of the user's settings, lines ending in CR LF
// as in the rest of the form's text.
void WriteSettingLines(const CTemplatePage& page, CString text, CPageOutput& output) {
  text.Replace("\n", "\r\n");
  page.WriteOutsideText(output, text);
}

// The text the message page shows, decoded, each line behind the quote
// mark (which may be empty).
void WriteQuotedText(CMimeEntity& message, const CString& quote, int charsetHint, bool all,
                     CPageOutput& output) {
  CHtmlOutputFilter sink(output);
  COutputFilterChain chain(&sink);
  chain.Add<CHtmlEscapeFilter>(&sink);
  chain.Add<CQuoteLineFilter>(chain.Head(), quote);
  WriteShownText(message, chain.Head(), charsetHint, all);
  chain.Finish();  // the page's output reports its own failures
}

void WriteReplyBody(CTemplatePage& page, CMimeEntity& message, const CUserProfile& profile,
                    CPageOutput& output) {
  const CString format = profile.GetReplyFormat();
  if (!format.IsEmpty()) {
    WriteSettingLines(page, FillSettingFormat(format, 's', GetFromText(message)), output);
    output.Write("\r\n\r\n");
  }
  if (profile.GetReplyAction()) {
    CString quote = profile.GetReplyTag();
    if (quote.IsEmpty()) quote = kDefaultQuote;
    WriteQuotedText(message, quote, profile.GetRcvCharCodeNumber(), profile.GetReplyAllText(),
                    output);
  }
  const CString end = profile.GetReplyEndFormat();
  if (!end.IsEmpty()) {
    output.Write("\r\n");
    WriteSettingLines(page, end, output);
    output.Write("\r\n");
  }
}

// The message's header lines, then its text: as the message page shows it
// (every text part with ForwardBody 1 or ForwardAllText), or with
// ForwardBody 3 its whole structure as it stands.
void WriteForwardedText(CMimeEntity& message, const CUserProfile& profile, CPageOutput& output) {
  const int body = profile.GetForwardBody();
  const int charsetHint = profile.GetRcvCharCodeNumber();
  CHtmlOutputFilter sink(output);
  if (body == 3) {
    int flags = CMimeEntity::kWriteBody | CMimeEntity::kWholeStructure;
    if (profile.GetForwardHeader()) flags |= CMimeEntity::kWriteHeaders;
    message.WriteMessage(&sink, charsetHint, flags);
    return;
  }
  if (profile.GetForwardHeader())
    message.WriteMessage(&sink, charsetHint, CMimeEntity::kWriteHeaders);
  const bool all = body == 1 || profile.GetForwardAllText();
  WriteQuotedText(message, CString(), charsetHint, all, output);
}

// The "-" in front of each frame line makes the default's six dashes seven.
void WriteForwardBody(CTemplatePage& page, CMimeEntity& message, const CUserProfile& profile,
                      CPageOutput& output) {
  const CString format = profile.GetForwardFormat();
  if (!format.IsEmpty()) {
    output.Write("-");
    WriteSettingLines(page, format, output);
    output.Write("\r\n\r\n");
  }
  WriteForwardedText(message, profile, output);
  const CString end = profile.GetForwardEndFormat();
  if (!end.IsEmpty()) {
    output.Write("\r\n-");
    WriteSettingLines(page, end, output);
    output.Write("\r\n");
  }
}

// A text area drops one line end right after its tag, so a letter that
// begins with an empty line gets one more.
void WritePostedBody(const CTemplatePage& page, const CString& body, CPageOutput& output) {
  if (!body.IsEmpty() && (body[0] == '\r' || body[0] == '\n')) output.Write("\r\n");
  page.WriteOutsideText(output, body);
}

}  // namespace

void WriteComposeBody(CTemplatePage& page, const CString&, CPageOutput& output) {
  if (const PostedLetter* letter = page.GetPostedLetter()) {
    WritePostedBody(page, letter->body, output);
    return;
  }
  CMimeEntity* message = page.GetMessage();
  CUserProfile* profile = page.GetUserProfile();
  if (message && profile) {
    if (page.GetReplyMode()) {
      WriteReplyBody(page, *message, *profile, output);
    } else if (page.GetForwardMode() && profile->GetForwardBody() != 2) {
      WriteForwardBody(page, *message, *profile, output);
    }
  } else {
    const CString body = GetAddressParameter(page.GetAddressText(), "body=");
    if (!body.IsEmpty()) {
      page.WriteOutsideText(output, body);
      output.Write("\r\n");
    }
  }
  page.WriteOutsideText(output, page.GetSignatureText());
}
