// The Content-Disposition value that names a file the browser saves. Old
// browsers read only the plain filename, so it carries the name in ASCII;
// the others read filename* (RFC 5987), which carries it whole in UTF-8, so
// Japanese names survive.
#pragma once
#include <string>

// "attachment; filename=\"<ASCII>\"; filename*=UTF-8''<percent-encoded>" for
// a UTF-8 name. Control bytes, quotes, '\' and '/' never reach either form
// (each becomes '_'); the ASCII form has '_' for every other character, and
// fallbackStem (ASCII) before the extension when that leaves no letter or
// digit of the name ("___.pdf" -> "attachment.pdf").
std::string AttachmentDisposition(const std::string& utf8Name, const std::string& fallbackStem);

// "UTF-8''" and the name with every byte that is no attr-char percent-encoded:
// the extended value of RFC 2231 (mail parameters) and RFC 5987 (HTTP).
std::string ExtendedParameterValue(const std::string& utf8);
