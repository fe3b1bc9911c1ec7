/*
 * Maps a write's errno to E_DISKFULL for no-room errors, else returns code.
 */
#include "base/write_failure.h"

#include <cerrno>

#include "base/result_codes.h"

int WriteFailureCode(int code, int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG ? E_DISKFULL : code;
}
