/*
 * Builds the HTML text of a dispatch error page: a title carrying the status number, then a body
 * chosen by status. The 400 and 501 bodies quote the request text HTML-escaped.
 */
#include "platform/parse_error_page.h"

#include "platform/html_escape.h"

namespace {

std::string EscapeHtml(const char* text) {
  std::string out;
  AppendEscapedHtml(text, out);
  return out;
}

std::string BodyText(int status, const char* request) {
  switch (status) {
    case 400:
      return "<BODY><H1>BAD REQUEST</H1><P>Your client sent a request that this server didn't "
             "understand.<br>Request: " +
             EscapeHtml(request) + "\r\n";
    case 500:
      return "<BODY><H1>SERVER ERROR</H1>The server encountered an internal error or "
             "misconfiguration and was unable to complete your request.</BODY>\r\n";
    case 501:
      return "<BODY><H1>NOT IMPLEMENTED</H1>The server is unable to perform the method <b>" +
             EscapeHtml(request) + "</b> at this time.</BODY>\r\n";
    default:
      // Any other status, such as 404, gets "HTTP Error 404: No message available".
      return "<BODY><H1>HTTP Error " + std::to_string(status) +
             ": No message available</H1></BODY>\r\n";
  }
}

}  // namespace

std::string MakeParseErrorText(int status, const char* request) {
  return "<HEAD><TITLE>HTTP Error " + std::to_string(status) + "</TITLE></HEAD>" +
         BodyText(status, request);
}
