// TEMP: passes names through unchanged until the real filters land.
#include "mail/mime/mutf7_filters.h"

CString EncodeMailboxNameMutf7(const CString& sjisName) {
  return sjisName;
}

CString DecodeMailboxNameMutf7(const CString& wireName) {
  return wireName;
}
