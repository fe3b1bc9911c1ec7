// Writers of the cache and list files: strings in the version-257 form (a
// little-endian u16 length and the bytes; 0xFFFF, the bytes and a NUL for
// texts of 65535 bytes or more), integers as little-endian raw bytes.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

#include "mail/mime/ostream_filter.h"

class CCacheWriter : public COstreamFilter {
 public:
  static constexpr uint16_t kVersion = 257;
  static constexpr uint16_t kLongForm = 0xFFFF;

  explicit CCacheWriter(std::ostream& stream) : COstreamFilter(stream) {}

  // One string per text; characters alone are not part of the format.
  COutputFilter* WriteText(const char* text) override;
  COutputFilter* WriteChar(char c) override { return this; }
  // WriteBytes (inherited) writes raw bytes: the integers and flags.

  // One string of any length. The stored forms end texts at a NUL, so a NUL
  // inside the text is written as a blank and reads back as one.
  virtual void WriteCacheText(std::string_view text);
  void WriteInt(int32_t value);
  void WriteWord(uint16_t value);
  void WriteFlag(bool value);

 protected:
  void WriteEncoded(std::string_view text);
};

// Each text is scrambled first; the scrambled text is what is measured and written.
class CScrambledCacheWriter : public CCacheWriter {
 public:
  explicit CScrambledCacheWriter(std::ostream& stream) : CCacheWriter(stream) {}
  void WriteCacheText(std::string_view text) override;
};

// The string mode of a file: 1 scrambles its texts, any other value keeps them.
constexpr int kCacheModePlain = 0;
constexpr int kCacheModeScrambled = 1;

// The writer of a new cache file, with what every cache file opens with
// already written: the version, the string mode and the cache parameter.
std::unique_ptr<CCacheWriter> StartCacheFile(std::ostream& stream, int mode, const char* cacheParam,
                                             uint16_t version = CCacheWriter::kVersion);
