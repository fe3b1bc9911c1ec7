/*
 * Guesses from the first 1024 bytes whether a file is binary, and counts the length its text lines
 * would take. Both functions rewind the file after reading it.
 */
#include "base/text_file.h"

#include <climits>
#include <cstring>

#include "base/file_reader.h"
#include "base/file_utils.h"

namespace {

const int kSniffLength = 1024;
const int kLongestLineRun = 1000;
const unsigned char kCtrlZ = 0x1A;

bool IsBinaryByte(unsigned char b) {
  return b <= 6 || (b >= 16 && b <= 26) || (b >= 28 && b <= 30);
}

int Clamp(int64_t n) {
  return n > INT_MAX ? INT_MAX : int(n);
}

}  // namespace

BOOL IsBinaryFile(CFile& file) {
  unsigned char bytes[kSniffLength];
  int n = ReadFileBlock(file, bytes, kSniffLength);
  file.SeekToBegin();
  // A trailing Ctrl-Z is left out of the sample, since byte 26 would otherwise count as binary.
  if (n > 0 && bytes[n - 1] == kCtrlZ) --n;
  bool lineBreak = false;
  for (int i = 0; i < n; ++i) {
    if (IsBinaryByte(bytes[i])) return TRUE;
    if (bytes[i] == '\r' || bytes[i] == '\n') lineBreak = true;
  }
  // With no binary byte found, a sample of 1000 bytes or more that holds no CR or LF is still
  // called binary.
  return !lineBreak && n >= kLongestLineRun;
}

int CountTextLength(CFile& file, bool text) {
  if (!text) {
    int64_t size = file.GetLength();
    return size < 0 ? -1 : Clamp(size);
  }
  int64_t total = 0;
  CFileReader reader(file);
  CString line;
  while (reader.ReadLine(line, CFileReader::kDefaultLineLength)) {
    // Each line adds its bytes up to the first NUL, plus one for its line break.
    total += int64_t(std::strlen(line.c_str())) + 1;  // up to the first NUL
  }
  if (!file.SeekToBegin()) return -1;
  return Clamp(total);
}
