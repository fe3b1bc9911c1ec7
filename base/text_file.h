// Tests of a file's text: text or binary, and its length as text.
#pragma once
#include "platform/file.h"
#include "platform/types.h"

// Sniffs up to 1024 bytes from the current position, then sets the file back
// to its start. Control bytes other than TAB, LF, CR, ESC and the like mean
// binary; so does a run of 1000 bytes or more without a line break.
BOOL IsBinaryFile(CFile& file);
// Without the text flag the file's size. With it, the sum over the file's
// lines (the reader's line rule, 1023 bytes) of each line's length up to its
// first NUL plus 1, after which the file is set back to its start. Sizes
// beyond an int give the largest int; -1 on failure.
int CountTextLength(CFile& file, bool text);
