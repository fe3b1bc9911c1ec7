// What the three login commands share around the handler skeleton: their
// entry in it, and the Digest cookie they set or clear.
#pragma once
#include "platform/types.h"
#include "web/handler_skeleton.h"

// The skeleton's view of a login command: it builds the user context and
// leaves the session to the command.
HandlerCommand MakeLoginCommand(const char* logName, LPCTSTR next, LPCTSTR error, LPCTSTR digest,
                                LPCTSTR userName);

// The cookie lines, sent only while the installation uses cookies.
void SetDigestCookie(CHandlerStep& step, const char* digest);
void ClearDigestCookie(CHandlerStep& step);

// The page shows the digest the request brought, when it brought one.
void ShowRequestDigest(CHandlerStep& step, LPCTSTR digest);
