// CSavedListView: a saved message list (message_list.h) read for showing:
// the file's bytes in one buffer, where each message's texts lie in it, its
// numbers, and the header fields of every message packed in one buffer.
// Nothing is made per message until a row is asked for; a row is then made
// into an entity the caller holds, exactly as CMessageList::Load makes it. A
// view never changes once read, so one view serves every page that shows the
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
};
