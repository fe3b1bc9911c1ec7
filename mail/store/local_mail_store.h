// CLocalMailStore: mailboxes as folders on disk. Each message is one message
// file (its key followed by ".mbc"), each mailbox folder holds its index
// "$_mail_$.dat" (a saved CMessageList in list order), and a delivery program
// may drop new mail into the spool files ".__mail__." and ".__mail__.add",
// which listing the mailbox takes in. The POP clients use it as a view over
// their own folders for every mailbox and message operation.
#pragma once
#include <memory>

#include "mail/store/mail_store.h"

class CLocalMailStore : public CMailStore {
 public:
  static constexpr const char* kIndexName = "$_mail_$.dat";
  static constexpr const char* kTrashName = "trash";

  CLocalMailStore() = default;
  // A view over another store's folders.
  explicit CLocalMailStore(const CMailStore& store) : CMailStore(store) {}

  int OpenMailbox(const char* name) override;
  std::unique_ptr<CMailboxList> GetMailboxTree() override;
  BOOL MakeMailbox(const char* name) override;
  BOOL DeleteMailbox(const char* name) override;
  BOOL ChangeMailboxName(const char* oldName, const char* newName) override;
  BOOL EmptyMailbox(const char* name) override;
  std::unique_ptr<CMessageList> GetMessageList() override;
  std::unique_ptr<CMimeEntity> GetMessage(const char* seqNo, const char* uid) override;
  BOOL DeleteMessage(const char* seqNo, const char* uid) override;
  BOOL CopyMessage(const char* seqNo, const char* uid, const char* target, bool move) override;

  // Carries a move between mailboxes that a crash cut off to its end (see
  // local_mail_store_move.cpp); every operation on the store calls it first.
  void FinishInterruptedMove();

  // Folder operations on mailboxes below a root (the POP clients call them
  // for their own mailboxes). Every name passes the mailbox-name rule and
  // every path they touch lies inside the root.
  // The mailboxes under the root, depth first, or null when there is none.
  static std::unique_ptr<CMailboxList> ListFolderTree(const char* root);
  static bool MakeFolder(const char* root, const char* name);
  // Removes a mailbox that holds no message: no folder and no file but its index.
  static bool RemoveFolder(const char* root, const char* name);
  // false when the old mailbox is missing or the new name is taken.
  static bool RenameFolder(const char* root, const char* oldName, const char* newName);
  // Deletes the message files and the index; spool files stay. true when the
  // mailbox does not exist.
  static bool EmptyFolder(const char* root, const char* name);

 private:
  // The index of the current mailbox; a missing or unreadable one is rebuilt
  // from the message files. true when it was rebuilt.
  static bool LoadOrRebuildIndex(const CString& folder, CMessageList& list);
  void SetIndexPath();
  // Saves the current mailbox's index; a failure is noted (13).
  bool SaveIndex(const CMessageList& list);
  // Saves a message file of the current mailbox; a failure is noted (30).
  bool SaveMessageFile(CMimeEntity& message, const CString& key);

  // Spool import: see local_mail_store_spool.cpp.
  bool ImportSpool(const char* spoolName, const char* workName, const char* backupName,
                   CMessageList& list);
  bool TakeInSpool(const CString& work, const CString& spool, const CString& backup,
                   CMessageList& list);
  enum ImportResult { kImported, kAlreadyListed, kNotSaved };
  ImportResult ImportMessage(std::unique_ptr<CMimeEntity> message, CMessageList& list);
  CString GenerateMessageId() const;

  bool FindInIndex(CMessageList& list, const char* seqNo, const char* uid, CString& key);
  void MarkRead(CMimeEntity& message, const CString& key, CMessageList& index);
  bool CopyToMailbox(CMessageList& list, const CString& key, const char* target);
  // CopyToMailbox, then RemoveFromMailbox, under a note that survives a crash.
  bool MoveToMailbox(CMessageList& list, const CString& key, const char* target);
  bool RemoveFromMailbox(CMessageList& list, const CString& key);

  CString m_indexPath;
};
