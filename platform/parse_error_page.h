// The dispatch layer's own pages for requests that reach no handler.
#pragma once
#include <string>

// The page text between start and end content for a failed call:
// "<HEAD><TITLE>HTTP Error %d</TITLE></HEAD>" and the body text of the status.
// request is the text the 400 and 501 pages quote (HTML-escaped here).
std::string MakeParseErrorText(int status, const char* request);
