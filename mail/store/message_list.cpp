/*
 * Holds a mailbox's messages in order, each owned by the list, and finds them by key with a walk
 * that stops at the first match. Save writes the list text, the count, one summary per message and
 * a row-values section through a replacement file. Load reads that layout back, also taking a file
 * that ends after the summaries or whose rows hold only subject and from texts, and leaves the
 * list empty when any part fails.
 */
#include "mail/store/message_list.h"

#include <algorithm>

#include "mail/mime/mime_entity.h"
#include "mail/store/cache_reader.h"
#include "mail/store/cache_record.h"
#include "mail/store/cache_writer.h"
#include "mail/store/list_row_texts.h"
#include "mail/store/saved_list_marks.h"
#include "platform/file.h"
#include "platform/replacement_file.h"

namespace {

// A count read from a file is not trusted with more room than this ahead.
constexpr int32_t kMaxReserved = 100000;

// The time is written as two 32-bit halves, low first, e.g. 0x100000002 as 2 then 1; with no date
// the flag is false and both halves are 0.
void WriteRowDate(CMimeEntity& message, CCacheWriter& writer) {
  const time_t* date = message.GetDate();
  writer.WriteFlag(date != nullptr);
  const uint64_t seconds = date ? uint64_t(int64_t(*date)) : 0;
  writer.WriteInt(int32_t(uint32_t(seconds)));
  writer.WriteInt(int32_t(uint32_t(seconds >> 32)));
}

bool ReadRowDate(CMimeEntity& message, CCacheReader& reader) {
  bool present;
  int32_t low, high;
  if (!reader.ReadFlag(present) || !reader.ReadInt(low) || !reader.ReadInt(high)) return false;
  // The halves are rejoined as unsigned values, so a low half with its top bit set does not spill
  // into the high one.
  const time_t date = time_t(int64_t((uint64_t(uint32_t(high)) << 32) | uint32_t(low)));
  message.SetDate(present ? &date : nullptr);
  return true;
}

}  // namespace

CMessageList::CMessageList() = default;

CMessageList::~CMessageList() = default;

void CMessageList::RemoveAll() {
  m_messages.clear();
}

CMimeEntity* CMessageList::GetAt(int n) const {
  if (n < 0 || n >= GetCount()) return nullptr;
  return m_messages[size_t(n)].get();
}

void CMessageList::Append(std::unique_ptr<CMimeEntity> message) {
  // The list text becomes the key of the message appended last, and Save writes it ahead of the
  // count.
  m_listText = GetMessageKey(*message);
  m_messages.push_back(std::move(message));
}

int CMessageList::FindIndex(const char* id, KeyMatch match) const {
  if (!id) return -1;
  for (size_t i = 0; i < m_messages.size(); ++i) {
    if (KeysEqual(GetMessageKey(*m_messages[i]), id, match)) return int(i);
  }
  return -1;
}

CMimeEntity* CMessageList::FindByMessageId(const char* id, KeyMatch match) const {
  int i = FindIndex(id, match);
  return i < 0 ? nullptr : m_messages[size_t(i)].get();
}

bool CMessageList::RemoveByMessageId(const char* id, KeyMatch match) {
  int i = FindIndex(id, match);
  if (i < 0) return false;
  // Only the first match is removed; later messages move up one place.
  m_messages.erase(m_messages.begin() + i);
  return true;
}

bool CMessageList::Save(const char* path, int mode, const char* cacheParam) const {
  CReplacementFile file;
  if (!file.Open(path, fsys::Visibility::kPrivate)) return false;
  std::unique_ptr<CCacheWriter> writer = StartCacheFile(file.GetStream(), mode, cacheParam);
  writer->WriteCacheText(m_listText.str());
  writer->WriteInt(GetCount());
  for (const auto& message : m_messages) WriteSummary(*message, *writer);
  WriteRowTexts(*writer);
  return file.Commit();
}

void CMessageList::WriteRowTexts(CCacheWriter& writer) const {
  writer.WriteInt(kRowValuesMark);
  for (const auto& message : m_messages) {
    writer.WriteCacheText(GetRowSubjectText(*message).str());
    writer.WriteCacheText(GetRowFromText(*message).str());
    WriteRowDate(*message, writer);
    writer.WriteInt(message->GetPriority());
    writer.WriteInt(message->GetReadStatus());
  }
}

bool CMessageList::ReadRowTexts(CCacheReader& reader) {
  int32_t mark;
  // Either mark is accepted: kRowTextsMark rows hold only subject and from texts, kRowValuesMark
  // rows also the date, priority and read status; Save always writes the latter.
  if (!reader.ReadInt(mark) || (mark != kRowTextsMark && mark != kRowValuesMark)) return false;
  for (const auto& message : m_messages) {
    if (!reader.ReadString(message->SubjectText()) || !reader.ReadString(message->FromText())) {
      return false;
    }
    if (mark == kRowTextsMark) continue;
    int32_t priority, readStatus;
    if (!ReadRowDate(*message, reader) || !reader.ReadInt(priority) ||
        !reader.ReadInt(readStatus)) {
      return false;
    }
    // A priority outside 1..5 or a read status other than 0 or 1 fails the whole read, and Load
    // then empties the list.
    if (priority < 1 || priority > 5 || (readStatus != 0 && readStatus != 1)) return false;
    message->SetPriority(priority);
    message->SetStatusFieldValue(readStatus);
  }
  return true;
}

bool CMessageList::Load(const char* path) {
  RemoveAll();
  m_listText.Empty();
  if (ReadList(path)) return true;
  RemoveAll();
  m_listText.Empty();
  return false;
}

bool CMessageList::ReadList(const char* path) {
  CFile file;
  if (!path || !*path || !file.Open(path, CFile::kRead)) return false;
  CCacheInput input(file);
  uint16_t version = 0, mode = 0;
  CString cacheParam;
  std::unique_ptr<CCacheReader> reader = OpenCacheFile(input, version, mode, cacheParam);
  int32_t count;
  if (!reader || !reader->ReadString(m_listText) || !reader->ReadCount(count)) return false;
  // The header fields of every row, in one buffer: about the file's size.
  auto packed = std::make_shared<std::string>();
  packed->reserve(size_t(std::max<int64_t>(file.GetLength(), 0)));
  // The count bounds only the reserved room, capped at kMaxReserved; the loop still reads count
  // summaries and fails at the first that cannot be read.
  m_messages.reserve(size_t(std::min<int32_t>(count, kMaxReserved)));
  for (int32_t i = 0; i < count; ++i) {
    auto message = std::make_unique<CMimeEntity>();
    if (!ReadSummary(*message, *reader, packed)) return false;
    // Sequence numbers follow file order from 1.
    message->SetSequenceNumber(i + 1);
    m_messages.push_back(std::move(message));
  }
  // A file that ends right after the summaries loads without row texts.
  return input.AtEnd() || ReadRowTexts(*reader);
}
