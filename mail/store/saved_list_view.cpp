#include "mail/store/saved_list_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/byte_buffer.h"
#include "base/date_time_format.h"
#include "base/scrambler.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/packed_header.h"
#include "mail/store/cache_reader.h"
#include "mail/store/cache_writer.h"
#include "mail/store/list_row_texts.h"
#include "mail/store/saved_list_marks.h"
#include "platform/descriptor_io.h"
#include "platform/file.h"
#include "platform/file_content_cache.h"
#include "platform/file_version.h"
#include "platform/html_escape.h"
#include "platform/local_time.h"

namespace {

// The lists of the mailboxes last shown. A kept view holds about three
// times its file (a thousand messages take some 300 KB on disk; the bytes,
// their fields packed, a record per message and node, and what each row
// shows), so only files up to a size are kept: what the views hold stays
// within about 48 MB.
constexpr size_t kKeptLists = 16;
constexpr int64_t kMaxKeptBytes = 1 << 20;

CFileContentCache<CSavedListView>& KeptLists() {
  static CFileContentCache<CSavedListView> kept(kKeptLists);
  return kept;
}

}  // namespace

// The bytes of a list file from a position on, read as CCacheReader reads
// them: every read that would need bytes beyond the end fails.
class CSavedListView::Reader {
 public:
  Reader(const std::string& bytes, size_t at, uint16_t version, bool scrambled)
      : m_data(bytes.data()),
        m_size(bytes.size()),
        m_at(at),
        m_long(version == CCacheReader::kVersion),
        m_scrambled(scrambled) {}

  size_t Tell() const { return m_at; }
  bool AtEnd() const { return m_at >= m_size; }

  bool Word(uint16_t& value) {
    if (m_size - m_at < 2) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_at);
    value = uint16_t(p[0] | p[1] << 8);
    m_at += 2;
    return true;
  }

  bool Int(int32_t& value) {
    if (m_size - m_at < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_at);
    value =
        int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    m_at += 4;
    return true;
  }

  bool Count(int32_t& value) { return Int(value) && value >= 0; }

  bool Flag(bool& value) {
    if (m_at >= m_size) return false;
    value = m_data[m_at++] != 0;
    return true;
  }

  // A string's bytes as the file holds them.
  bool Stored(const char*& text, size_t& length) {
    uint16_t word = CCacheWriter::kLongForm;
    if (m_long && !Word(word)) return false;
    text = m_data + m_at;
    if (word != CCacheWriter::kLongForm) {
      if (m_size - m_at < word) return false;
      length = word;
      m_at += word;
      return true;
    }
    const void* nul = std::memchr(text, '\0', m_size - m_at);
    if (!nul) return false;
    length = size_t(static_cast<const char*>(nul) - text);
    m_at += length + 1;
    return true;
  }

  bool Date(bool& present, time_t& date) {
    int32_t low, high;
    if (!Flag(present) || !Int(low) || !Int(high)) return false;
    date = time_t(int64_t((uint64_t(uint32_t(high)) << 32) | uint32_t(low)));
    return true;
  }

  bool Skip() {
    const char* text;
    size_t length;
    return Stored(text, length);
  }

  bool String(std::string& out) {
    const char* text;
    size_t length;
    if (!Stored(text, length)) return false;
    out.assign(text, length);
    if (m_scrambled) {
      CByteBuffer plain;
      out = ScrambleText(plain, out.c_str(), false);
    }
    return true;
  }

  // A string as a text of the view: where its bytes lie in the file, or for
  // a scrambled file where its unscrambled copy lies in plain.
  bool TextIn(std::string& plain, Text& out) {
    const char* text;
    size_t length;
    if (!Stored(text, length)) return false;
    if (!m_scrambled) {
      out.offset = size_t(text - m_data);
      out.length = length;
      return true;
    }
    CByteBuffer unscrambled;
    const char* clear = ScrambleText(unscrambled, std::string(text, length).c_str(), false);
    out.offset = plain.size();
    out.length = std::strlen(clear);
    plain.append(clear, out.length);
    return true;
  }

  bool Packed(std::string& packed) {
    if (m_scrambled) {
      std::string text;
      if (!String(text)) return false;
      AppendPackedText(packed, text.data(), text.size());
      return true;
    }
    const char* text;
    size_t length;
    if (!Stored(text, length)) return false;
    AppendPackedText(packed, text, length);
    return true;
  }

 private:
  const char* m_data;
  size_t m_size;
  size_t m_at;
  bool m_long;  // version 257: strings carry their length
  bool m_scrambled;
};

std::shared_ptr<const CSavedListView> CSavedListView::Open(const char* path) {
  CFile file;
  if (!path || !*path || !file.Open(path, CFile::kRead)) return nullptr;
  FileVersion version;
  const bool versioned = file.GetVersion(version);
  if (versioned) {
    if (std::shared_ptr<const CSavedListView> kept = KeptLists().Find(path, version)) return kept;
  }
  std::string bytes;
  const int64_t length = file.GetLength();
  if (length > 0) bytes.reserve(size_t(length));
  if (!fdio::ReadToEnd(file.GetHandle(), bytes)) return nullptr;
  const size_t filled = bytes.size();
  std::shared_ptr<const CSavedListView> view = FromBytes(std::move(bytes));
  // A write while this read went on gives the file a newer stamp than the
  // settled one kept here, so nothing half-read is served again.
  if (view && versioned && int64_t(filled) <= kMaxKeptBytes) {
    KeptLists().Store(path, version, view);
  }
  return view;
}

std::shared_ptr<const CSavedListView> CSavedListView::FromBytes(std::string bytes) {
  auto view = std::make_shared<CSavedListView>(std::move(bytes));
  if (!view->Index()) return nullptr;
  view->MakeShown();
  return view;
}

CSavedListView::CSavedListView(std::string bytes)
    : m_bytes(std::move(bytes)), m_packed(std::make_shared<std::string>()) {}

bool CSavedListView::Index() {
  uint16_t mode = 0;
  {
    Reader head(m_bytes, 0, 0, false);
    if (!head.Word(m_version) || !head.Word(mode)) return false;
  }
  if (m_version != CCacheReader::kVersion && m_version != CCacheReader::kOldVersion) return false;
  m_scrambled = mode == kCacheModeScrambled;
  Reader in(m_bytes, 4, m_version, m_scrambled);
  std::string cacheParam;
  int32_t count;
  if (!in.String(cacheParam) || !in.String(m_listText.str()) || !in.Count(count)) return false;
  // Each record takes some bytes: no count is trusted beyond the file.
  if (size_t(count) > m_bytes.size()) return false;
  m_rows.resize(size_t(count));
  m_nodes.reserve(size_t(count));
  // The fields packed take about the bytes they take in the file.
  m_packed->reserve(m_bytes.size());
  for (Row& row : m_rows) {
    row.node = m_nodes.size();
    int parts = 0;
    if (!IndexSummary(in, 0, parts)) return false;
  }
  if (in.AtEnd()) return true;
  int32_t mark;
  if (!in.Int(mark) || (mark != kRowTextsMark && mark != kRowValuesMark)) return false;
  m_rowValues = mark == kRowValuesMark;
  for (Row& row : m_rows) {
    row.texts = true;
    if (!in.TextIn(m_plain, row.subject) || !in.TextIn(m_plain, row.from)) return false;
    if (!m_rowValues) continue;
    bool present;
    int32_t priority, readStatus;
    if (!in.Date(present, row.date) || !in.Int(priority) || !in.Int(readStatus)) return false;
    if (priority < 1 || priority > 5 || (readStatus != 0 && readStatus != 1)) return false;
    row.dated = present;
    row.priority = int8_t(priority);
    row.readStatus = int8_t(readStatus);
  }
  return true;
}

// A summary record as ReadSummary reads it, its parts counted against the
// limits an entity sets them.
bool CSavedListView::IndexSummary(Reader& in, int depth, int& parts) {
  Node node;
  if (!in.TextIn(m_plain, node.key) || !in.Int(node.size) || !in.Int(node.readState) ||
      !in.Flag(node.multipart) || !in.TextIn(m_plain, node.boundary) || !in.Count(node.fields)) {
    return false;
  }
  node.packed = m_packed->size();
  for (int32_t i = 0; i < node.fields; ++i) {
    if (!in.Packed(*m_packed) || !in.Packed(*m_packed)) return false;
  }
  if (!in.Count(node.parts)) return false;
  m_nodes.push_back(node);
  for (int32_t i = 0; i < node.parts; ++i) {
    if (depth >= CMimeEntity::kMaxDepth || parts >= CMimeEntity::kMaxParts) return false;
    ++parts;
    if (!IndexSummary(in, depth + 1, parts)) return false;
  }
  return true;
}

const time_t* CSavedListView::GetDate(int i) const {
  const Row& row = m_rows[size_t(i)];
  return row.dated ? &row.date : nullptr;
}

CString CSavedListView::TextOf(const Text& text) const {
  const std::string& from = m_scrambled ? m_plain : m_bytes;
  return CString(std::string(from, text.offset, text.length));
}

bool CSavedListView::FillNode(size_t& n, CMimeEntity& entity) const {
  const Node& node = m_nodes[n++];
  entity.SetPackedHeader(m_packed, node.packed, node.fields);
  entity.SetKey(TextOf(node.key));
  entity.SetSize(node.size);
  entity.SetReadState(node.readState);
  entity.SetMultipart(node.multipart, TextOf(node.boundary));
  for (int32_t i = 0; i < node.parts; ++i) {
    CMimeEntity* part = entity.NewPart();
    if (!part || !FillNode(n, *part)) return false;
  }
  return true;
}

bool CSavedListView::Fill(int i, CMimeEntity& message) const {
  if (i < 0 || i >= GetCount()) return false;
  const Row& row = m_rows[size_t(i)];
  size_t n = row.node;
  if (!FillNode(n, message)) return false;
  message.SetSequenceNumber(i + 1);
  if (!row.texts) return true;
  const std::string& from = m_scrambled ? m_plain : m_bytes;
  message.SubjectText().str().assign(from, row.subject.offset, row.subject.length);
  message.FromText().str().assign(from, row.from.offset, row.from.length);
  if (!m_rowValues) return true;
  message.SetDate(row.dated ? &row.date : nullptr);
  message.SetPriority(row.priority);
  message.SetStatusFieldValue(row.readStatus);
  return true;
}

bool CSavedListView::AddShown(const char* text, bool marked, Span& span) {
  const size_t start = m_shownTexts.size();
  if (marked) {
    AppendEscapedMarkedHtml(text, m_shownTexts, HtmlApostrophe::kEscape);
  } else {
    AppendEscapedHtml(text, m_shownTexts, HtmlApostrophe::kEscape);
  }
  // Texts of a list past 4 GB are not kept: its rows are made as messages.
  if (m_shownTexts.size() > UINT32_MAX) return false;
  span.offset = uint32_t(start);
  span.length = uint32_t(m_shownTexts.size() - start);
  return true;
}

// Each row is made once here, as a page would make it, and what the page
// variables of a list row read of it is kept.
void CSavedListView::MakeShown() {
  m_datesFixed = tz::FixedZoneOffset(m_dateEast);
  m_shown.resize(m_rows.size());
  for (int i = 0; i < GetCount(); ++i) {
    if (!MakeShownRow(i, m_shown[size_t(i)])) {
      m_shown.clear();
      m_shownTexts.clear();
      return;
    }
  }
  m_shownTexts.shrink_to_fit();
}

bool CSavedListView::MakeShownRow(int i, Shown& shown) {
  CMimeEntity message;
  if (!Fill(i, message)) return false;
  CString marked, address, name;
  const CString& subject = GetRowMarkedSubject(message, marked);
  shown.noSubject = subject.IsEmpty();
  GetRowMarkedSender(message, address, name);
  if (!AddShown(subject.c_str(), true, shown.subject) ||
      !AddShown(address.c_str(), true, shown.senderAddress) ||
      !AddShown(name.c_str(), true, shown.senderName) ||
      !AddShown(GetRowUid(message).c_str(), false, shown.uid)) {
    return false;
  }
  if (!message.IsContentTypeRead()) message.ReadContentType();
  if (message.IsMultipart()) shown.partCount = std::max(message.GetPartCount(), 1);
  shown.readStatus = int8_t(message.GetReadStatus());
  shown.priority = int8_t(message.GetPriority());
  const time_t* date = message.GetDate();
  if (!date) return true;
  shown.dated = true;
  shown.date = *date;
  if (!m_datesFixed) return true;
  char text[CDateTimeFormat::kShortDateTimeSize];
  CDateTimeFormat(*date).WriteShortDateTime(text);
  return AddShown(text, false, shown.dateText);
}

const CSavedListView::Shown* CSavedListView::GetShown(int i) const {
  return i >= 0 && size_t(i) < m_shown.size() ? &m_shown[size_t(i)] : nullptr;
}

bool CSavedListView::DateTextsHold() const {
  long east = 0;
  return m_datesFixed && tz::FixedZoneOffset(east) && east == m_dateEast;
}
