// Readers of the cache and list files. A reader stops at the end of the file:
// every read that would need bytes beyond it fails, so a cut file is an error
// and no count or length read from a file is trusted beyond the bytes present.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/cstring.h"
#include "platform/file.h"

// The bytes of an open file through one buffer.
class CCacheInput {
 public:
  // start: the file's position when the input begins reading it.
  explicit CCacheInput(CFile& file, int64_t start = 0) : m_file(file), m_bufferStart(start) {}
  CCacheInput(const CCacheInput&) = delete;
  CCacheInput& operator=(const CCacheInput&) = delete;

  // Exactly count bytes; false when the file ends first or a read fails.
  bool Read(void* out, size_t count);
  // Exactly count bytes appended to out; false when the file ends first.
  bool AppendTo(std::string& out, size_t count);
  // The bytes up to the next NUL, which is consumed; false without one.
  bool ReadUntilNul(std::string& out);
  // A little-endian u16, and a little-endian u32.
  bool ReadWord(uint16_t& value);
  bool ReadDword(uint32_t& value);
  // Passes over count bytes; false when the file ends first.
  bool Skip(size_t count);
  // Goes on at the file position `position` (at or after the next byte),
  // reading nothing in between; false when the file cannot be moved there.
  bool SkipTo(int64_t position);
  // The file position of the next byte to be read.
  int64_t Tell() const { return m_bufferStart + m_position; }
  // True when every byte of the file has been read.
  bool AtEnd() { return m_position >= m_filled && !Fill(); }

 private:
  bool Fill();

  static constexpr int kBufferSize = 64 * 1024;
  CFile& m_file;
  char m_buffer[kBufferSize];
  int m_filled = 0;
  int m_position = 0;
  int64_t m_bufferStart;  // the file position of m_buffer[0]
};

class CCacheReader {
 public:
  static constexpr uint16_t kOldVersion = 256;
  static constexpr uint16_t kVersion = 257;
  // A message cache file of the version-257 form written by a build that
  // takes a part without a transfer encoding as 7bit, ends a part's file at
  // its boundary's line break and shows text never read as markup: older
  // files are read and then made over (message_cache.h). List files stay 257.
  static constexpr uint16_t kMessageVersion = 258;

  CCacheReader(CCacheInput& input, bool scrambled) : m_input(input), m_scrambled(scrambled) {}
  virtual ~CCacheReader() = default;
  CCacheReader(const CCacheReader&) = delete;
  CCacheReader& operator=(const CCacheReader&) = delete;

  // One string of the file's version, unscrambled when the file is.
  bool ReadString(std::string& out);
  bool ReadString(CString& out) { return ReadString(out.str()); }
  // One string as ReadString gives it, appended to packed as a packed text
  // (mail/mime/packed_header.h).
  virtual bool ReadPackedString(std::string& packed);
  // Passes over one string.
  virtual bool SkipString();
  bool IsScrambled() const { return m_scrambled; }
  CCacheInput& GetInput() { return m_input; }
  bool ReadChar(char& c) { return m_input.Read(&c, 1); }
  bool ReadBytes(void* out, size_t count) { return m_input.Read(out, count); }
  bool ReadInt(int32_t& value);
  bool ReadWord(uint16_t& value);
  bool ReadFlag(bool& value);
  // A count of records or lines: not negative.
  bool ReadCount(int32_t& value) { return ReadInt(value) && value >= 0; }

 protected:
  // The string as stored in the file.
  virtual bool ReadStoredString(std::string& out) = 0;
  CCacheInput& m_input;

 private:
  bool m_scrambled;
};

// Version 256: the bytes and a NUL.
class CCacheReaderV256 : public CCacheReader {
 public:
  using CCacheReader::CCacheReader;

 protected:
  bool ReadStoredString(std::string& out) override { return m_input.ReadUntilNul(out); }
};

// Version 257: a u16 length and the bytes, or 0xFFFF, the bytes and a NUL.
class CCacheReaderV257 : public CCacheReader {
 public:
  using CCacheReader::CCacheReader;
  bool ReadPackedString(std::string& packed) override;
  bool SkipString() override;

 protected:
  bool ReadStoredString(std::string& out) override;
};

// The reader of a cache file past what every cache file opens with: its
// version, string mode and cache parameter. Null when they cannot be read.
// newest: kMessageVersion for a message cache file, which may be of it.
std::unique_ptr<CCacheReader> OpenCacheFile(CCacheInput& input, uint16_t& version, uint16_t& mode,
                                            CString& cacheParam,
                                            uint16_t newest = CCacheReader::kVersion);
