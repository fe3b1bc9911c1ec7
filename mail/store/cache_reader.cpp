#include "mail/store/cache_reader.h"

#include <algorithm>
#include <cstring>

#include "base/byte_buffer.h"
#include "base/scrambler.h"
#include "mail/store/cache_writer.h"

bool CCacheInput::Fill() {
  int n = file_.Read(buffer_, kBufferSize);
  if (n <= 0) return false;
  filled_ = n;
  position_ = 0;
  return true;
}

bool CCacheInput::Read(void* out, size_t count) {
  char* target = static_cast<char*>(out);
  while (count > 0) {
    if (position_ >= filled_ && !Fill()) return false;
    size_t n = std::min(count, size_t(filled_ - position_));
    std::memcpy(target, buffer_ + position_, n);
    position_ += int(n);
    target += n;
    count -= n;
  }
  return true;
}

bool CCacheInput::ReadUntilNul(std::string& out) {
  out.clear();
  for (;;) {
    if (position_ >= filled_ && !Fill()) return false;
    const char* start = buffer_ + position_;
    const void* nul = std::memchr(start, '\0', size_t(filled_ - position_));
    if (nul) {
      size_t n = size_t(static_cast<const char*>(nul) - start);
      out.append(start, n);
      position_ += int(n) + 1;
      return true;
    }
    out.append(start, size_t(filled_ - position_));
    position_ = filled_;
  }
}

bool CCacheInput::ReadWord(uint16_t& value) {
  unsigned char b[2];
  if (!Read(b, 2)) return false;
  value = uint16_t(b[0] | b[1] << 8);
  return true;
}

bool CCacheReader::ReadString(std::string& out) {
  if (!ReadStoredString(out)) return false;
  if (scrambled_) {
    CByteBuffer plain;
    out = ScrambleText(plain, out.c_str(), FALSE);
  }
  return true;
}

bool CCacheReader::ReadInt(int32_t& value) {
  unsigned char b[4];
  if (!input_.Read(b, 4)) return false;
  value =
      int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  return true;
}

bool CCacheReader::ReadWord(uint16_t& value) {
  return input_.ReadWord(value);
}

bool CCacheReader::ReadFlag(bool& value) {
  char c;
  if (!input_.Read(&c, 1)) return false;
  value = c != 0;
  return true;
}

bool CCacheReaderV257::ReadStoredString(std::string& out) {
  uint16_t length;
  if (!ReadWord(length)) return false;
  if (length == CCacheWriter::kLongForm) return input_.ReadUntilNul(out);
  out.resize(length);
  return length == 0 || input_.Read(&out[0], length);
}

std::unique_ptr<CCacheReader> CreateCacheReader(CCacheInput& input, int version, int mode) {
  const bool scrambled = mode == kCacheModeScrambled;
  if (version == CCacheReader::kVersion)
    return std::make_unique<CCacheReaderV257>(input, scrambled);
  if (version == CCacheReader::kOldVersion) {
    return std::make_unique<CCacheReaderV256>(input, scrambled);
  }
  return nullptr;
}
