// CSavedListView: a saved message list (message_list.h) read for showing:
// the file's bytes in one buffer, where each message's texts lie in it, its
// numbers, and the header fields of every message packed in one buffer.
// What a list row shows of each message (its texts as the page variables
// give them, its date as a short text) is worked out once, when the view is
// read; a row is made into an entity the caller holds, exactly as
// CMessageList::Load makes it, only for what else a page asks of it. A view
// never changes once read, so one view serves every page that shows the
// same version of the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/cstring.h"

class CMimeEntity;

class CSavedListView {
 public:
  // The view of the file at path, kept while the file keeps its version;
  // null where CMessageList::Load fails.
  static std::shared_ptr<const CSavedListView> Open(const char* path);
  // The view of a file's bytes; null where CMessageList::Load would fail
  // on a file of them.
  static std::shared_ptr<const CSavedListView> FromBytes(std::string bytes);

  int GetCount() const { return int(m_rows.size()); }
  const CString& GetListText() const { return m_listText; }
  // True when the file keeps each row's date, priority and read status.
  bool HasRowValues() const { return m_rowValues; }
  // The summary's size of message i (0 <= i < count).
  int GetSize(int i) const { return m_nodes[m_rows[size_t(i)].node].size; }
  // The row's date (null without one) and priority; only with row values.
  const time_t* GetDate(int i) const;
  int GetPriority(int i) const { return m_rows[size_t(i)].priority; }

  // Makes message i (numbered i + 1) into message, a fresh entity. Its
  // header fields stay in a buffer of the view's until first asked for.
  bool Fill(int i, CMimeEntity& message) const;

  // What a list row shows of message i, as its made entity gives it. Its
  // texts are kept HTML-escaped as a page writes a text from outside: & < >
  // " ' as character references, and a marked text's references (see
  // kCharRefMark) as "&#x...;".
  struct Span {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  struct Shown {
    Span subject;                    // the marked subject
    Span senderAddress, senderName;  // the marked sender split as GetRowMarkedSender
    Span uid;                        // the key, else the Message-Id without its brackets
    Span dateText;                   // the short date and time; see DateTextsHold
    bool noSubject = false;          // the subject is empty before its escape
    int partCount = 0;               // 0 unless multipart; then its parts, at least 1
    int8_t readStatus = 0;
    int8_t priority = 0;
    bool dated = false;
    time_t date = 0;
  };
  // Null where the row could not be made.
  const Shown* GetShown(int i) const;
  const char* ShownText(const Span& span) const { return m_shownTexts.data() + span.offset; }
  // Whether the rows' date texts are those of the process's zone now: they
  // are made in a zone of a fixed offset and hold while it stays.
  bool DateTextsHold() const;

  // Public for make_shared; use Open or FromBytes.
  explicit CSavedListView(std::string bytes);

 private:
  // A text of the file: its bytes in the file, or for a scrambled file in
  // the view's unscrambled copy.
  struct Text {
    size_t offset = 0;
    size_t length = 0;
  };
  // One summary record; a message's parts follow it in file order.
  struct Node {
    Text key, boundary;
    int32_t size = 0;
    int32_t readState = 0;
    int32_t fields = 0;
    int32_t parts = 0;
    size_t packed = 0;  // where its fields start in m_packed
    bool multipart = false;
  };
  struct Row {
    size_t node = 0;
    Text subject, from;
    bool texts = false;  // the file keeps the row's texts
    int8_t dated = 0;
    int8_t priority = 0;
    int8_t readStatus = 0;
    time_t date = 0;
  };
  class Reader;

  bool Index();
  void MakeShown();
  bool MakeShownRow(int i, Shown& shown);
  bool AddShown(const char* text, bool marked, Span& span);
  bool IndexSummary(Reader& in, int depth, int& parts);
  bool FillNode(size_t& n, CMimeEntity& entity) const;
  CString TextOf(const Text& text) const;

  std::string m_bytes;
  std::string m_plain;  // the texts of a scrambled file, unscrambled
  std::shared_ptr<std::string> m_packed;
  uint16_t m_version = 0;
  bool m_scrambled = false;
  bool m_rowValues = false;
  CString m_listText;
  std::vector<Row> m_rows;
  std::vector<Node> m_nodes;
  std::vector<Shown> m_shown;  // empty where a row could not be made
  std::string m_shownTexts;
  bool m_datesFixed = false;  // m_dateEast holds the zone of the date texts
  long m_dateEast = 0;
};
