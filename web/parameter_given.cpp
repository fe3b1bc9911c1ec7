// Apart from the skeleton, so that a module that tests parameters without
// running the skeleton (page generation) links none of the mail clients.
#include <cstring>

#include "web/handler_skeleton.h"

bool IsParameterGiven(LPCTSTR value) {
  return value && std::strcmp(value, "~") != 0;
}

CString GivenText(LPCTSTR value) {
  return IsParameterGiven(value) ? CString(value) : CString();
}
