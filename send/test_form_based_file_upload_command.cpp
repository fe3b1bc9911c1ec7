// TestFormBasedFileUpload: a diagnostic page that shows a posted form as the
// server received it. It shows request bytes, so it answers only a request
// whose UserName and Digest fields name a live session.
#include <cstring>
#include <string>

#include "platform/html_escape.h"
#include "send/qn_post_extension.h"
#include "send/upload_form.h"
#include "send/upload_form_parser.h"
#include "web/handler_skeleton.h"

namespace {

const char kLogName[] = "TestFormBasedFileUpload";
constexpr int kNoLogEntry = 0;  // below every configured level
constexpr DWORD kContentTypeRoom = 1024;

// The content type and the body up to its first NUL byte, HTML-escaped.
void ShowUpload(CHttpServerContext* ctxt, const char* body, size_t length) {
  std::string text;
  char contentType[kContentTypeRoom];
  DWORD size = sizeof contentType;
  if (ctxt->GetServerVariable("CONTENT_TYPE", contentType, &size)) {
    AppendEscapedHtml(contentType, text);
  }
  text += "<BR>\r\n<PRE>\r\n";
  AppendEscapedHtml(std::string(body, strnlen(body, length)).c_str(), text);
  text += "</PRE>\r\n";
  ctxt->StartContent();
  ctxt->WriteTitle();
  *ctxt << text.c_str();
  ctxt->EndContent();
}

}  // namespace

void CQnPostExtension::TestFormBasedFileUpload(CHttpServerContext* ctxt, LPVOID data,
                                               DWORD length) {
  const char* body = static_cast<const char*>(data);
  CUploadForm form;
  ParseUploadForm(ctxt, body, length, form);
  if (form.HoldsNul()) {
    // The session fields would be checked cut at their NUL.
    ctxt->SetStatusCode(400);
    OnParseError(ctxt, 400);
    return;
  }
  HandlerCommand command =
      MakeHandlerCommand(kLogName, kNoLogEntry, "", "", form.GetValue(UploadField::kDigest),
                         form.GetValue(UploadField::kUserName));
  command.bRawResponse = true;
  CHandlerSkeleton(this, ctxt, command).Run([&](CHandlerStep& step) {
    ShowUpload(ctxt, body, length);
    step.SetResult(0);
  });
}
