// The decoded texts a message list shows and sorts its rows by. Each is
// decoded on first use and kept in the message; a list file keeps them too,
// so that a list read back shows its rows without decoding a header again.
// A text whose header is missing stays empty and is looked up again.
#pragma once
#include "platform/cstring.h"

class CMimeEntity;

// The decoded Subject value.
const CString& GetRowSubjectText(CMimeEntity& message);
// The decoded From value, else the decoded Resent-From value.
const CString& GetRowFromText(CMimeEntity& message);
