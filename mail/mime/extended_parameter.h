// RFC 2231 parameters: name*=charset'language'%XX... and the numbered
// continuations name*0*=, name*1=, ... of a header field.
#pragma once
#include <string>

class CMailHeaderField;

// True when field holds the parameter name in the extended form; out is then
// its text in Shift_JIS (what code page 932 cannot hold becomes the geta mark;
// an unknown charset leaves the bytes as they are).
bool GetExtendedParameter(CMailHeaderField& field, const char* name, std::string& out);
