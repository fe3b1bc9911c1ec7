/*
 * Gives a compose page a copy of the user's settings and a signature text built from the profile's
 * SignaturePre entry.
 */
#include "send/compose_settings.h"

#include "base/user_information.h"
#include "base/user_profile.h"
#include "send/signature_text.h"
#include "web/handler_skeleton.h"
#include "web/user_context.h"

void ShowComposeSettings(CHandlerStep& step) {
  CopyUserSettings(step);
  const CUserInformation* user = step.GetUserContext()->GetUser();
  const CUserProfile* settings = user->GetProfile();
  CString signature;
  // Without a profile the signature stays empty, and the page is still given that empty text.
  if (settings) {
    AppendSignature(step.GetInformation(), user->GetLoginName(), *settings,
                    settings->GetSignaturePre(), signature);
  }
  step.GetPage().SetSignatureText(signature);
}
