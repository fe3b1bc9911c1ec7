/*
 * Builds the handler command shared by the login commands and adds the Digest cookie headers
 * through the step's context; both cookie helpers do nothing while GetUseCookie is false.
 */
#include "login/command_frame.h"

#include "base/common_information.h"
#include "web/session_cookie.h"

namespace {

// Every login command is logged at the NORMAL level.
constexpr int kLoginLogLevel = 3;

}  // namespace

HandlerCommand MakeLoginCommand(const char* logName, LPCTSTR next, LPCTSTR error, LPCTSTR digest,
                                LPCTSTR userName) {
  HandlerCommand command =
      MakeHandlerCommand(logName, kLoginLogLevel, next, error, digest, userName);
  // The skeleton checks no session first, since each login command checks or creates it itself.
  command.bChecksSession = false;
  return command;
}

void SetDigestCookie(CHandlerStep& step, const char* digest) {
  if (!step.GetInformation().GetUseCookie()) return;
  CString line;
  line.Format(kSetDigestCookieFormat, digest);
  step.GetContext()->AddHeader(line);
}

void ClearDigestCookie(CHandlerStep& step) {
  if (step.GetInformation().GetUseCookie()) step.GetContext()->AddHeader(kClearDigestCookie);
}

void ShowRequestDigest(CHandlerStep& step, LPCTSTR digest) {
  // Without a given digest the page keeps whatever digest it already had.
  if (IsParameterGiven(digest)) step.GetPage().SetDigest(digest);
}
