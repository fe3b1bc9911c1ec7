// CMailStore: the one interface through which the handlers reach mail,
// whatever the protocol: select a mailbox, list, create, remove, rename and
// empty mailboxes, list the messages of the selected one, and get, delete or
// copy a message. It also keeps the store's folders on disk.
#pragma once
#include <memory>
#include <vector>

#include "mail/mime/folder_location.h"
#include "mail/store/mailbox_entry.h"
#include "mail/store/message_key.h"
#include "platform/cstring.h"
#include "platform/file_system.h"
#include "platform/types.h"

class CMessageList;
class CMimeEntity;

typedef std::vector<CMailboxEntry> CMailboxList;

// Root, store root (the root joined with the store name) and the folder of
// the selected mailbox (or the store root).
struct CStoreFolders {
  CFolderLocation root;
  CFolderLocation storeRoot;
  CFolderLocation current;
};

class CMailStore {
 public:
  CMailStore();
  virtual ~CMailStore();
  // A view of another store's part (name, cache settings, folders, selected
  // mailbox), as the POP clients build their local store from theirs.
  CMailStore(const CMailStore& other) = default;
  CMailStore& operator=(const CMailStore&) = delete;

  virtual void SetCacheMode(WORD mode);
  virtual void SetCacheParam(const char* param);
  // No name or "" selects the store root; 0 or 13 (E_NOMAILBOX). A name the
  // mailbox-name rule refuses is a mailbox that cannot be opened.
  virtual int OpenMailbox(const char* name);
  virtual int OpenDefaultMailbox();
  virtual std::unique_ptr<CMailboxList> GetMailboxTree();
  virtual BOOL MakeMailbox(const char* name);
  virtual BOOL DeleteMailbox(const char* name);
  virtual BOOL ChangeMailboxName(const char* oldName, const char* newName);
  virtual BOOL EmptyMailbox(const char* name);
  virtual std::unique_ptr<CMessageList> GetMessageList();
  virtual std::unique_ptr<CMimeEntity> GetMessage(const char* seqNo, const char* uid);
  virtual BOOL DeleteMessage(const char* seqNo, const char* uid);
  virtual BOOL CopyMessage(const char* seqNo, const char* uid, const char* target, bool move);

  // The code of the first store or cache file that could not be written
  // since the last call: 13 (E_NOMAILBOX) for a mailbox's index or list, 30
  // (E_OPENMAILFILE) for a message file; 0 when every write held. The call
  // clears it. A list or message handed out after a failed write is still
  // good; only the disk lags behind it.
  virtual int TakeWriteFailure();

  // The folder below which the store keeps the message files it hands out:
  // a message's cache location joined to it names its .mbc file. A local
  // store keeps them in its own tree below the user's folder.
  virtual const CFolderLocation& GetMessageFileRoot() const { return m_folders.root; }

  // The store's own folder under root, created when asked; false when the
  // name is refused or the folder cannot be created.
  bool SetRootFolders(const CFolderLocation& root, const char* name, bool create);
  // The selected mailbox relative to the root: store name and mailbox name.
  CFolderLocation GetCurrentMailboxLocation() const { return GetMailboxLocation(m_currentMailbox); }
  // Any mailbox of the store relative to the root.
  CFolderLocation GetMailboxLocation(const char* name) const;

  const CString& GetStoreName() const { return m_storeName; }
  WORD GetCacheMode() const { return m_cacheMode; }
  const CString& GetCacheParam() const { return m_cacheParam; }
  const CStoreFolders& GetFolders() const { return m_folders; }
  const CString& GetCurrentMailboxName() const { return m_currentMailbox; }
  // How message keys compare: exactly for a POP server's unique ids.
  KeyMatch GetKeyMatch() const { return m_keyMatch; }
  void SetKeyMatch(KeyMatch match) { m_keyMatch = match; }

  // The folder of a mailbox under a store root: 0, or 13 when the name is
  // refused, the folder lies outside the root, or it is missing and cannot
  // be created.
  static int ResolveMailboxFolder(const CFolderLocation& storeRoot, const char* name,
                                  fsys::Visibility visibility, CFolderLocation& folder);
  // The same for a relative path whose name the caller has checked.
  static int ResolveFolderPath(const CFolderLocation& storeRoot, const char* relative,
                               fsys::Visibility visibility, CFolderLocation& folder);

 protected:
  // Keeps the first failure (0 is none) until it is taken.
  void NoteWriteFailure(int code);

  CString m_storeName;
  WORD m_cacheMode;
  CString m_cacheParam;
  CStoreFolders m_folders;
  CString m_currentMailbox;
  KeyMatch m_keyMatch;
  int m_writeFailure = 0;
};
