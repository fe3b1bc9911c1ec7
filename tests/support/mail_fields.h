// A received message as a mail reader sees it: tests/support/mail_fields.py
// (python's email package, default policy) reads it and gives its fields,
// texts in UTF-8. See the script for the names.
#pragma once
#include <map>
#include <string>

typedef std::map<std::string, std::string> MailFields;

// The fields of the message; empty when python could not read it.
MailFields ReadMailFields(const std::string& message);

// Bytes as the attachment-N-hex fields give them: lower-case hex.
std::string HexOf(const std::string& bytes);
