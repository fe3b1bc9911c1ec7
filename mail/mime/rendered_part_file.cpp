/*
 * Keeps the output filter calls made while rendering a part and makes them again later. Record
 * resets the buffer to a header of magic and stamp, then returns a CRecorder that appends one
 * record per call and passes the call on. Save writes the buffer through a replacement file. Each
 * record is a kind byte, a four-byte little-endian length and the payload. Replay checks the
 * header and validates every record before it makes any call on its sink.
 */
#include "mail/mime/rendered_part_file.h"

#include <cstdint>
#include <cstring>

#include "base/path_utils.h"
#include "mail/mime/cache_file_link.h"
#include "platform/file.h"
#include "platform/replacement_file.h"

namespace {

// Named like the indexes, so the cache's static files never serve it.
const char kFileName[] = "$_view_$.dat";
// A change to how parts are rendered must change this, or pages go on
// showing the kept text of the old rendering.
const char kMagic[] = "QNVIEW1\n";
// Leaves out the terminating NUL that sizeof counts.
const size_t kMagicLength = sizeof(kMagic) - 1;
// Record kinds: the three writes of an output filter, and a null text.
enum : char { kText = 'T', kNullText = 'N', kChar = 'C', kBytes = 'B' };

// The length goes low byte first, so 300 gives 0x2C 0x01 0x00 0x00.
void AppendRecord(std::string& out, char kind, const void* bytes, size_t length) {
  out += kind;
  const uint32_t n = uint32_t(length);
  const char size[4] = {char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24)};
  out.append(size, 4);
  out.append(static_cast<const char*>(bytes), length);
}

// The next record at pos; false when the file ends inside it.
bool NextRecord(const std::string& file, size_t& pos, char& kind, size_t& start, size_t& length) {
  // A record needs five header bytes: the kind and the length.
  if (file.size() - pos < 5) return false;
  kind = file[pos];
  const auto* size = reinterpret_cast<const unsigned char*>(file.data() + pos + 1);
  length = size_t(size[0]) | size_t(size[1]) << 8 | size_t(size[2]) << 16 | size_t(size[3]) << 24;
  start = pos + 5;
  // This compares the bytes that remain rather than adding start and length, so a huge stored
  // length cannot wrap.
  if (file.size() - start < length) return false;
  pos = start + length;
  return true;
}

}  // namespace

CRenderedPartFile::CRenderedPartFile(const CString& folder, std::string stamp)
    : m_folder(folder), m_stamp(std::move(stamp)) {}

bool CRenderedPartFile::Replay(COutputFilter* sink) const {
  std::string file;
  if (!ReadWholeFile(JoinPath(m_folder, kFileName), file)) return false;
  std::string head(kMagic, kMagicLength);
  AppendRecord(head, kText, m_stamp.data(), m_stamp.size());
  // The stamp is stored as the first text record. A stamp of another length or content fails here,
  // and so does a file shorter than the header.
  if (file.compare(0, head.size(), head) != 0) return false;
  // The whole file is checked before anything reaches the page.
  char kind;
  size_t pos = head.size(), start, length;
  while (pos < file.size()) {
    if (!NextRecord(file, pos, kind, start, length)) return false;
    // Text is replayed through c_str, so an embedded NUL would cut it short. Such a file is
    // refused rather than replayed differently.
    if (kind == kText && std::memchr(file.data() + start, '\0', length)) return false;
    if (kind != kText && kind != kNullText && kind != kChar && kind != kBytes) return false;
    if (kind == kChar && length != 1) return false;
  }
  pos = head.size();
  std::string text;
  while (pos < file.size()) {
    // The result is not needed here, because the first pass proved every record whole.
    NextRecord(file, pos, kind, start, length);
    if (kind == kText) {
      text.assign(file, start, length);
      sink->WriteText(text.c_str());
    } else if (kind == kNullText) {
      sink->WriteText(nullptr);
    } else if (kind == kChar) {
      sink->WriteChar(file[start]);
    } else {
      sink->WriteBytes(file.data() + start, int(length));
    }
  }
  return true;
}

COutputFilter* CRenderedPartFile::Record(COutputFilter* sink) {
  m_record.assign(kMagic, kMagicLength);
  AppendRecord(m_record, kText, m_stamp.data(), m_stamp.size());
  // The recorder writes into m_record by reference. Calling Record again discards the previous
  // recorder and what it recorded.
  m_recorder = std::make_unique<CRecorder>(sink, m_record);
  return m_recorder.get();
}

void CRenderedPartFile::Save() {
  // Nothing is saved unless Record was called.
  if (!m_recorder || !MakeCacheFolder(m_folder)) return;
  CReplacementFile file;
  if (!file.Open(JoinPath(m_folder, kFileName), fsys::Visibility::kPrivate)) return;
  file.GetStream().write(m_record.data(), std::streamsize(m_record.size()));
  file.Commit();
}

COutputFilter* CRenderedPartFile::CRecorder::WriteText(const char* text) {
  if (text) {
    AppendRecord(m_record, kText, text, std::strlen(text));
  } else {
    // A null text has its own kind so that Replay can pass nullptr back rather than an empty
    // string.
    AppendRecord(m_record, kNullText, "", 0);
  }
  return COutputFilter::WriteText(text);
}

COutputFilter* CRenderedPartFile::CRecorder::WriteChar(char c) {
  AppendRecord(m_record, kChar, &c, 1);
  return COutputFilter::WriteChar(c);
}

COutputFilter* CRenderedPartFile::CRecorder::WriteBytes(const void* bytes, int count) {
  // A negative count is recorded as zero bytes.
  AppendRecord(m_record, kBytes, bytes, size_t(count > 0 ? count : 0));
  return COutputFilter::WriteBytes(bytes, count);
}
