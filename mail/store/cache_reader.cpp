/*
 * Decodes cache and list files. CCacheInput buffers the file and keeps Tell equal to the file
 * position as m_bufferStart plus m_position, while the reader classes turn its bytes into numbers
 * and strings of the file's version. OpenCacheFile reads the version and mode words raw, picks a
 * reader from them, and reads the cache parameter through that reader.
 */
#include "mail/store/cache_reader.h"

#include <algorithm>
#include <cstring>

#include "base/byte_buffer.h"
#include "base/scrambler.h"
#include "mail/mime/packed_header.h"
#include "mail/store/cache_writer.h"

bool CCacheInput::Fill() {
  int n = m_file.Read(m_buffer, kBufferSize);
  if (n <= 0) return false;
  // The new buffer follows the old one in the file, so its start moves on by the bytes just used:
  // a 65536-byte fill at 0 moves the start to 65536.
  m_bufferStart += m_filled;
  m_filled = n;
  m_position = 0;
  return true;
}

bool CCacheInput::Read(void* out, size_t count) {
  char* target = static_cast<char*>(out);
  while (count > 0) {
    if (m_position >= m_filled && !Fill()) return false;
    size_t n = std::min(count, size_t(m_filled - m_position));
    std::memcpy(target, m_buffer + m_position, n);
    m_position += int(n);
    target += n;
    count -= n;
  }
  return true;
}

bool CCacheInput::AppendTo(std::string& out, size_t count) {
  while (count > 0) {
    if (m_position >= m_filled && !Fill()) return false;
    size_t n = std::min(count, size_t(m_filled - m_position));
    out.append(m_buffer + m_position, n);
    m_position += int(n);
    count -= n;
  }
  return true;
}

bool CCacheInput::Skip(size_t count) {
  while (count > 0) {
    if (m_position >= m_filled && !Fill()) return false;
    size_t n = std::min(count, size_t(m_filled - m_position));
    m_position += int(n);
    count -= n;
  }
  return true;
}

bool CCacheInput::SkipTo(int64_t position) {
  if (position < Tell()) return false;
  // A target inside the loaded bytes, or just past them, needs no seek. With 1000 bytes loaded at
  // 0, position 1000 only sets m_position to 1000, and the next read fills.
  if (position <= m_bufferStart + m_filled) {
    m_position = int(position - m_bufferStart);
    return true;
  }
  if (m_file.Seek(position, CFile::kBegin) != position) return false;
  m_bufferStart = position;
  m_filled = 0;
  m_position = 0;
  return true;
}

bool CCacheInput::ReadUntilNul(std::string& out) {
  out.clear();
  for (;;) {
    if (m_position >= m_filled && !Fill()) return false;
    const char* start = m_buffer + m_position;
    const void* nul = std::memchr(start, '\0', size_t(m_filled - m_position));
    if (nul) {
      size_t n = size_t(static_cast<const char*>(nul) - start);
      out.append(start, n);
      m_position += int(n) + 1;
      return true;
    }
    // With no NUL in the buffered bytes, they are kept and the search goes on in the next fill; a
    // file ending without a NUL fails with out holding what was read.
    out.append(start, size_t(m_filled - m_position));
    m_position = m_filled;
  }
}

bool CCacheInput::ReadWord(uint16_t& value) {
  if (m_filled - m_position >= 2) {  // every string starts with one: the quick way
    const auto* p = reinterpret_cast<const unsigned char*>(m_buffer + m_position);
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    value = uint16_t(p[0] | p[1] << 8);
    m_position += 2;
    return true;
  }
  unsigned char b[2];
  if (!Read(b, 2)) return false;
  value = uint16_t(b[0] | b[1] << 8);
  return true;
}

bool CCacheInput::ReadDword(uint32_t& value) {
  unsigned char b[4];
  // p is used only once four bytes are known to be in the buffer or copied into b.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(m_buffer + m_position);
  if (m_filled - m_position >= 4) {  // records are mostly numbers: the quick way
    m_position += 4;
  } else if (Read(b, 4)) {
    p = b;
  } else {
    return false;
  }
  value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return true;
}

bool CCacheReader::ReadString(std::string& out) {
  if (!ReadStoredString(out)) return false;
  if (m_scrambled) {
    CByteBuffer plain;
    // The stored form is read first and descrambled afterwards, so the version decides the layout
    // and the mode only the bytes.
    out = ScrambleText(plain, out.c_str(), false);
  }
  return true;
}

bool CCacheReader::ReadPackedString(std::string& packed) {
  std::string text;
  if (!ReadString(text)) return false;
  AppendPackedText(packed, text.data(), text.size());
  return true;
}

bool CCacheReader::SkipString() {
  std::string unused;
  return ReadStoredString(unused);
}

bool CCacheReader::ReadInt(int32_t& value) {
  uint32_t bits;
  if (!m_input.ReadDword(bits)) return false;
  value = int32_t(bits);
  return true;
}

bool CCacheReader::ReadWord(uint16_t& value) {
  return m_input.ReadWord(value);
}

bool CCacheReader::ReadFlag(bool& value) {
  char c;
  if (!m_input.Read(&c, 1)) return false;
  value = c != 0;
  return true;
}

bool CCacheReaderV257::ReadStoredString(std::string& out) {
  uint16_t length;
  if (!ReadWord(length)) return false;
  // The long form carries no length, so its bytes run up to a NUL.
  if (length == CCacheWriter::kLongForm) return m_input.ReadUntilNul(out);
  out.resize(length);
  // An empty string reads nothing. Otherwise the string sized from the length is filled in place,
  // at most 65534 bytes here.
  return length == 0 || m_input.Read(&out[0], length);
}

// The bytes go from the input's buffer to packed: no string between.
bool CCacheReaderV257::ReadPackedString(std::string& packed) {
  // Scrambled bytes must be descrambled before packing, so the base path through a whole string is
  // taken.
  if (IsScrambled()) return CCacheReader::ReadPackedString(packed);
  uint16_t length;
  if (!m_input.ReadWord(length)) return false;
  if (length != CCacheWriter::kLongForm) {
    // The length goes to AppendPackedText with no bytes; the bytes then come straight from the
    // input's buffer.
    AppendPackedText(packed, nullptr, length);
    return m_input.AppendTo(packed, length);
  }
  std::string text;
  if (!m_input.ReadUntilNul(text)) return false;
  AppendPackedText(packed, text.data(), text.size());
  return true;
}

bool CCacheReaderV257::SkipString() {
  uint16_t length;
  if (!m_input.ReadWord(length)) return false;
  if (length != CCacheWriter::kLongForm) return m_input.Skip(length);
  std::string unused;
  return m_input.ReadUntilNul(unused);
}

namespace {

// The reader for a version and string mode; null for a version it cannot read.
std::unique_ptr<CCacheReader> CreateCacheReader(CCacheInput& input, int version, int mode,
                                                int newest) {
  const bool scrambled = mode == kCacheModeScrambled;
  // Version 258 needs a caller that allows it: with newest left at 257, as for list files, a 258
  // file gets no reader.
  if (version == CCacheReader::kVersion ||
      (version == CCacheReader::kMessageVersion && newest >= version)) {
    return std::make_unique<CCacheReaderV257>(input, scrambled);
  }
  if (version == CCacheReader::kOldVersion) {
    return std::make_unique<CCacheReaderV256>(input, scrambled);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<CCacheReader> OpenCacheFile(CCacheInput& input, uint16_t& version, uint16_t& mode,
                                            CString& cacheParam, uint16_t newest) {
  if (!input.ReadWord(version) || !input.ReadWord(mode)) return nullptr;
  std::unique_ptr<CCacheReader> reader = CreateCacheReader(input, version, mode, newest);
  // The cache parameter is read through the chosen reader, so it already has the version's form
  // and the mode's descrambling.
  if (!reader || !reader->ReadString(cacheParam)) return nullptr;
  return reader;
}
