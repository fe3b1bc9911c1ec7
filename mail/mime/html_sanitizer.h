// The mail-HTML sanitiser: mail HTML is parsed as HTML5 (libgumbo) and written
// again from an allow-list. Text and harmless formatting, list and table
// elements stay, with harmless attributes; script, style sheets, frames,
// objects, forms and their controls, meta, base and link elements go with
// their content; every other element gives up its tag and keeps its content.
// No on* attribute, srcdoc or class survives, links and images keep only the
// URLs the link policy allows, and style attributes only formatting.
#pragma once
#include <cstddef>
#include <string>

#include "mail/mime/html_link_policy.h"

// Appends the safe form of the Shift_JIS HTML fragment to out.
void SanitizeMailHtml(const char* html, size_t length, CHtmlLinkPolicy& policy, std::string& out);
