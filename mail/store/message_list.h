// CMessageList: the messages of a mailbox in list order, as header summaries,
// and the list text (the key of the message appended last). Saved as a
// mailbox index ("$_mail_$.dat") or as a server's list ("$_list_$.dat").
#pragma once
#include <memory>
#include <vector>

#include "mail/store/message_key.h"
#include "platform/cstring.h"

class CCacheReader;
class CCacheWriter;
class CMimeEntity;

class CMessageList {
 public:
  typedef std::vector<std::unique_ptr<CMimeEntity>> Messages;

  CMessageList();
  virtual ~CMessageList();
  CMessageList(const CMessageList&) = delete;
  CMessageList& operator=(const CMessageList&) = delete;

  int GetCount() const { return static_cast<int>(m_messages.size()); }
  // Null for n below 0 or at or past the count.
  CMimeEntity* GetAt(int n) const;
  // Takes the message; the list text becomes its key.
  void Append(std::unique_ptr<CMimeEntity> message);
  void RemoveAll();
  // For the list's sorting, which reorders the messages in place.
  Messages& GetMessages() { return m_messages; }

  const CString& GetListText() const { return m_listText; }
  void SetListText(const CString& text) { m_listText = text; }

  // The first message whose key (its Message-Id when it has no key) equals id.
  CMimeEntity* FindByMessageId(const char* id, KeyMatch match = KeyMatch::kIgnoreCase) const;
  // Deletes that message; later ones move up. False when none matches.
  bool RemoveByMessageId(const char* id, KeyMatch match = KeyMatch::kIgnoreCase);

  // Writes the list file under a temporary name and renames it into place;
  // false when any of it could not be written. The file keeps each row's
  // decoded subject and sender (list_row_texts.h), date, priority and read
  // status, read from the header here when the message does not hold them yet.
  bool Save(const char* path, int mode, const char* cacheParam) const;
  // Replaces the messages by those of the file, numbered from 1 in file
  // order. False, with the list left empty, for a missing file, a version
  // other than 256 or 257, or a file that ends early. The row block is
  // optional: a file that ends after the summaries (as the older form does)
  // loads, and its rows are decoded when shown; so does one whose block has
  // the texts alone (the rest is read from the headers).
  bool Load(const char* path);

 private:
  int FindIndex(const char* id, KeyMatch match) const;
  bool ReadList(const char* path);
  void WriteRowTexts(CCacheWriter& writer) const;
  bool ReadRowTexts(CCacheReader& reader);

  Messages m_messages;
  CString m_listText;
};
