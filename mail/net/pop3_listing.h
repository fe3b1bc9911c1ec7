// The lines of POP3 listings: "LIST" and "UIDL" lines ("n rest") and the
// fields of the local server's "XFLN" replies ("n id file").
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

// Splits at the first blank into the message number (decimal) and the rest
// without its leading white space. false for a line without a blank or
// without a message number above 0.
bool SplitListingLine(const CString& line, long& number, CString& rest);

struct CXflnEntry {
  long Number = 0;
  CString Id;
  CString FileName;
};

// Message number, id and file name separated by runs of blanks; a file name
// in double quotes loses them and may hold blanks. false when a field is
// missing or the number is not above 0.
bool ParseXflnFields(const char* text, CXflnEntry& entry);
