// The code a failed write is reported with: a disk that has no room left is
// said to be full, whatever the step that met it would report otherwise.
#pragma once

// E_DISKFULL when error (an errno value) says there was no room: a full disk
// (ENOSPC), a used-up quota (EDQUOT) or a file that may grow no further
// (EFBIG); code otherwise.
int WriteFailureCode(int code, int error);
