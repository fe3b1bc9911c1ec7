// Whether a URL found in a received mail calls one of this service's own
// modules. Such a link, clicked by the reader, would act with the reader's
// session, so neither the HTML link policy nor the auto-link filter ever makes
// one live. The test cannot rest on the host: the mail does not say which
// name the reader's browser uses for us, and loopback addresses have many
// spellings. It looks for a module name anywhere in the URL, in any letter
// case, behind any percent-encoding; a link elsewhere that happens to hold
// one of the names only loses its link.
#pragma once
#include <string>

bool CallsOwnCommand(const std::string& url);
