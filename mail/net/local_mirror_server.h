// CLocalMirrorServer: the common part of the POP clients, whose server has
// one mailbox. Its messages are taken into the local inbox folder of this
// server and every mailbox and message operation runs on a local-store view
// of the same folders; only the inbox talks to the server: deleting or
// moving an inbox message also deletes it on the server.
#pragma once
#include <memory>
#include <vector>

#include "mail/net/mail_server.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CFolderNames;
class CMessageList;
class CMimeEntity;

class CLocalMirrorServer : public CMailServer {
 public:
  CLocalMirrorServer(const char* service, int defaultPort, const char* host, int configuredPort);
  ~CLocalMirrorServer() override;

  BOOL IsInbox() const { return m_isInbox; }

  int OpenMailbox(const char* name) override;
  bool SelectsLocally() const override { return true; }
  std::unique_ptr<CMailboxList> GetMailboxTree() override;
  BOOL MakeMailbox(const char* name) override;
  BOOL DeleteMailbox(const char* name) override;
  BOOL ChangeMailboxName(const char* oldName, const char* newName) override;
  BOOL EmptyMailbox(const char* name) override;
  std::unique_ptr<CMimeEntity> GetMessage(const char* seqNo, const char* uid) override;
  BOOL DeleteMessage(const char* seqNo, const char* uid) override;
  BOOL CopyMessage(const char* seqNo, const char* uid, const char* target, bool move) override;
  // In the inbox, how many of the server's messages the saved server list
  // does not hold yet; all of them when there is no saved list.
  int CountNewMessages() override;

 protected:
  // True when the server no longer holds the message of this key; false
  // when its deletion was refused or the connection broke.
  virtual bool DeleteOnServerByKey(const char* key) = 0;
  // The keys of every message on the server; false when it lists none or
  // the listing breaks off.
  virtual bool ListServerIds(std::vector<CString>& keys) = 0;

  // Saves the message as its file in the inbox folder and reads it back; a
  // file that cannot be written is noted (30). The file is not forced to
  // the disk yet: SyncSavedMessages does that for every file saved since.
  bool SaveAndCheck(CMimeEntity& message, const CString& key);
  // Forces the files saved since the last call to the disk: each file by
  // itself, or with together the whole file system at once. The keys of
  // those that could not be forced are returned (and noted, 30): such a
  // message must not be indexed nor deleted on the server.
  std::vector<CString> SyncSavedMessages(bool together = false);
  // A listing begins: the inbox folder is read again when names are needed.
  void BeginSaving();
  // The list of the local view of the current mailbox; what the view could
  // not write is noted here.
  std::unique_ptr<CMessageList> GetLocalMessageList();
  // Keeps the list as the server list; a failure is noted (13).
  void SaveServerList(const CMessageList* list);
  // What was written into the folder reaches the disk before the server
  // forgets the messages.
  static void SyncFolder(const char* path);
  static bool SyncFile(const char* path);
  static bool SyncFileSystem(const char* folder);

  // The keys of messages that left the inbox and may still be on the server
  // (see local_mirror_departures.cpp). NoteDeparture does nothing outside
  // the inbox; an empty list removes the file.
  bool NoteDeparture(const CString& key);
  std::vector<CString> LoadDepartures() const;
  bool SaveDepartures(const std::vector<CString>& keys) const;
  static bool IsDeparted(const std::vector<CString>& departed, const CString& key);

  BOOL m_isInbox;

 private:
  CString m_moveCheckedRoot;  // the store root FinishInterruptedMoveOnce looked in
  struct SavedFile {
    CString key;
    CString path;
  };
  // Whether a message file of that key may be in the inbox folder under
  // some letter case (also when the folder cannot be read).
  bool MayBePresent(const CString& key);

  // The key of the index entry at seqNo in the current mailbox, or "".
  CString KeyAt(const char* seqNo) const;
  // Carries a move a killed process left half done to its end, before the
  // first operation on the store root: only a process killed amid a move
  // leaves one, and this object's own moves finish theirs.
  void FinishInterruptedMoveOnce();
  CString DeparturesPath() const;
  void RemoveCachedMessage(const char* key);
  // Deletes the saved lists of the current mailbox and of other.
  void ForgetSavedLists(const char* other);
  bool IsCurrentMailbox(const char* name) const;

  // The inbox folder's names, read at the first save of a listing.
  std::unique_ptr<CFolderNames> m_savedNames;
  std::vector<SavedFile> m_unsynced;
};
