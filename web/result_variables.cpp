/*
 * Builds the result message for the page's result code. FindMessageFile picks which message.ini to
 * read, CMessageProfile supplies the text for the code, and ChoosePlaceholders decides the values
 * for "%0" to "%9" from the code's kind. FillPlaceholders then replaces them in one pass.
 * WriteCommandResult separately maps the code to "true" or "false".
 */
#include "web/result_variables.h"

#include "base/common_information.h"
#include "base/message_profile.h"
#include "base/result_codes.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

const char kMessageFile[] = "message.ini";

// The values of "%0" to "%9"; a placeholder without a value stays as it is.
struct Placeholders {
  // given tells an unset placeholder from one set to empty text: an empty mailbox name still
  // replaces "%1", while an unset one stays literal.
  bool given[CTemplatePage::kMessageArgumentCount] = {};
  CString value[CTemplatePage::kMessageArgumentCount];

  void Set(int k, const CString& text) {
    given[k] = true;
    value[k] = text;
  }
};

Placeholders ChoosePlaceholders(const CTemplatePage& page) {
  Placeholders values;
  int code = page.GetResultCode();
  // For E_ALREADYLOGIN, %1 is the account name, else the user name with "(*)" appended, else
  // "(unknown)".
  if (code == E_ALREADYLOGIN) {
    if (!page.GetAccountName().IsEmpty()) {
      values.Set(1, page.GetAccountName());
    } else if (!page.GetUserName().IsEmpty()) {
      values.Set(1, page.GetUserName() + "(*)");
    } else {
      values.Set(1, "(unknown)");
    }
  } else if (code >= I_CREATEMAILBOX && code <= E_REMOVEMAILBOX) {
    values.Set(1, page.GetMailbox());
  } else if (code >= I_RENAMEMAILBOX && code <= E_CHANGEMAILBOXTITLE) {
    values.Set(1, page.GetMailbox());
    values.Set(2, page.GetSecondMailbox());
  } else {
    // Any other code takes the page's message arguments. An empty argument leaves its placeholder
    // unfilled, unlike the mailbox cases above.
    for (int k = 0; k < CTemplatePage::kMessageArgumentCount; ++k) {
      if (!page.GetMessageArgument(k).IsEmpty()) values.Set(k, page.GetMessageArgument(k));
    }
  }
  return values;
}

// One pass from left to right. '%' and digits are never trail bytes, so the
// byte scan cannot split a double-byte character.
CString FillPlaceholders(const CString& text, const Placeholders& values) {
  CString result;
  const char* p = text.c_str();
  while (*p) {
    // With %1 set to "Inbox" and %2 unset, "Moved to %1 (%2)" becomes "Moved to Inbox (%2)". A '%'
    // as the last character is copied, because p[1] is then the NUL.
    if (p[0] == '%' && p[1] >= '0' && p[1] <= '9' && values.given[p[1] - '0']) {
      result += values.value[p[1] - '0'];
      p += 2;
    } else {
      result += *p++;
    }
  }
  return result;
}

}  // namespace

CString FindMessageFile(const CTemplatePage& page) {
  CCommonInformation* information = page.GetInformation();
  if (!information) return CString();
  CString path;
  const char* user = page.GetUserName().IsEmpty() ? nullptr : page.GetUserName().c_str();
  if (information->FindUserFile(user, page.GetFormLevel(), nullptr, nullptr, kMessageFile, path)) {
    return path;
  }
  information->MakeFilePath(nullptr, nullptr, nullptr, nullptr, kMessageFile, path);
  return path;
}

void BuildResultMessage(const CTemplatePage& page, CString& text) {
  text.Empty();
  int code = page.GetResultCode();
  // A code outside kFirstResultCode to kLastResultCode leaves the text empty, and then no message
  // file is read.
  if (code < kFirstResultCode || code > kLastResultCode) return;
  CMessageProfile messages(FindMessageFile(page));
  messages.GetMessageText(code, text);
  text = FillPlaceholders(text, ChoosePlaceholders(page));
}

void WriteAnyMessage(CTemplatePage& page, const CString&, CPageOutput& output) {
  CString text;
  BuildResultMessage(page, text);
  page.WriteOutsideText(output, text);
}

void WriteCommandResult(CTemplatePage& page, const CString&, CPageOutput& output) {
  switch (page.GetResultCode()) {
    case RESULT_SUCCESS:
    case I_CREATEMAILBOX:
    case I_REMOVEMAILBOX:
    case I_RENAMEMAILBOX:
    case I_CHANGEMAILBOXTITLE:
    case I_REMOVEMAIL:
    case I_COPYMAIL:
    case I_MOVEMAIL:
      // Only success and these informational codes count. Every other code writes "false".
      output.Write("true");
      return;
    default:
      output.Write("false");
  }
}
