#include "web/page_variables.h"

#include "base/common_information.h"
#include "mail/mime/mime_entity.h"
#include "web/page_output.h"
#include "web/product_version.h"
#include "web/template_page.h"

namespace {

// "../_default/<level>/htmlform" or "../users/<user>/htmlform", with the
// tag's argument appended as "/argument".
void WriteFormUrl(CTemplatePage& page, const char* area, const CString& folder, const CString& tag,
                  CPageOutput& output) {
  page.WriteFormUrl(output, area, folder, tag);
}

}  // namespace

void WriteProductName(CTemplatePage&, const CString&, CPageOutput& output) {
  output.Write("Quorvane");
}

void WriteProductVersion(CTemplatePage&, const CString&, CPageOutput& output) {
  output.Write(kProductVersion);
}

// The year has no text of its own yet; the tag stays silent.
void WriteCopyrightYear(CTemplatePage&, const CString&, CPageOutput&) {}

void WriteDefaultUrl(CTemplatePage& page, const CString& tag, CPageOutput& output) {
  WriteFormUrl(page, "_default", page.GetFormLevel(), tag, output);
}

// The user's own folder only where the server gives it out: a page for a
// browser without the session (logged out, timed out) takes the level's.
void WriteCurrentUrl(CTemplatePage& page, const CString& tag, CPageOutput& output) {
  if (!page.GetUserName().IsEmpty() && page.IsSessionHeld()) {
    const CCommonInformation* information = page.GetInformation();
    const CString folder =
        information ? information->GetUserFolderName(page.GetUserName()) : page.GetUserName();
    WriteFormUrl(page, "users", folder, tag, output);
  } else {
    WriteFormUrl(page, "_default", page.GetFormLevel(), tag, output);
  }
}

void WritePassword(CTemplatePage&, const CString&, CPageOutput& output) {
  output.Write("<FONT size=1 color=red>_____NOT_YET__DOPASSWARD_____</FONT>");
}

void WriteNewPassword(CTemplatePage&, const CString&, CPageOutput& output) {
  output.Write("<FONT size=1 color=red>_____NOT_YET__DONEWPASSWARD_____</FONT>");
}

// With cookies the digest travels in the cookie and never in the page.
void WriteDigestString(CTemplatePage& page, const CString&, CPageOutput& output) {
  CCommonInformation* information = page.GetInformation();
  if (!information || information->GetUseCookie()) {
    output.Write("---");
  } else {
    page.WriteOutsideText(output, page.GetDigest());
  }
}

void WriteForegroundColor(CTemplatePage&, const CString&, CPageOutput& output) {
  output.Write("Black");
}

void WriteBodyBackground(CTemplatePage&, const CString&, CPageOutput& output) {
  output.Write("Silver");
}

void WriteMailBodyBackground(CTemplatePage&, const CString&, CPageOutput& output) {
  output.Write("Yellow");
}

void WriteRepeatBackground(CTemplatePage& page, const CString&, CPageOutput& output) {
  int index = page.GetRepeatIndex();
  if (index < 0) {
    output.Write("white");
  } else {
    output.Write(index % 2 == 0 ? "#ffcccc" : "#99cccc");
  }
}

void WriteNewMailCount(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetNewMailCount());
}

void WriteSortType(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetSortType());
}

void WriteSortReverse(CTemplatePage& page, const CString&, CPageOutput& output) {
  output.WriteNumber(page.GetSortReverse() ? 1 : 0);
}

// The Message-Id without its angle brackets; "~" when there is none.
void WriteMessageId(CTemplatePage& page, const CString&, CPageOutput& output) {
  CString id;
  if (CMimeEntity* message = page.GetCurrentMessage()) message->GetHeaderValue("Message-Id", id);
  if (!id.IsEmpty() && id[id.GetLength() - 1] == '>') id = id.Left(id.GetLength() - 1);
  if (!id.IsEmpty() && id[0] == '<') id = id.Mid(1);
  page.WriteOutsideText(output, id.IsEmpty() ? CString("~") : id);
}

void WriteMailToAddress(CTemplatePage& page, const CString&, CPageOutput& output) {
  page.WriteOutsideText(output, page.GetAddressText());
}

void WriteDefaultAddrBookName(CTemplatePage&, const CString&, CPageOutput& output) {
  output.Write("<FONT size=1 color=red>_____NOT_YET__DODEFAULTADDRBOOKNAME_____</FONT>");
}
