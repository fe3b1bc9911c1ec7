// Links to the decoded files of a message's parts in the user's cache, as
// the received-message and the forward variables show them.
#pragma once
#include "platform/cstring.h"

class CMimeEntity;
class CTemplatePage;

// Shown in place of an attachment that is no picture.
constexpr const char kAttachmentImage[] = "../_default/_system/htmlform/images/attach.gif";

// True for a name whose extension (from its last '.') is one a browser shows
// as a picture: .gif, .jpg, .jpeg or .png, ignoring ASCII case.
bool IsPictureName(const CString& name);
// The URL of the part's decoded file in the user's cache (decoded there
// first when missing), made fit for a link; false without a cache.
bool MakeAttachmentUrl(const CTemplatePage& page, CMimeEntity& part, CString& url);
