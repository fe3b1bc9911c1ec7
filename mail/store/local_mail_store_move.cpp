// Moves between mailboxes. A move writes two folders: the target gets the
// message file and its index entry, then the source loses both. A process
// killed in between would leave the message in both mailboxes (or listed in
// the source with its file gone), so a note in the store's root names the
// move while it runs. A note found by the next operation on the store is a
// move that was cut off: it is carried to its end before anything else, and
// the message ends up in the target alone.
#include <fstream>
#include <string>

#include "base/file_utils.h"
#include "base/path_utils.h"
#include "mail/store/local_mail_store.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_list.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/replacement_file.h"

namespace {

const char kMoveNote[] = "$_move_$.dat";
// One move or recovery at a time in a store: the lock is held on this file
// of the store's root.
const char kMoveLock[] = "$_move_$.lck";

std::string MoveLockPath(const CString& root) {
  return root.IsEmpty() ? std::string() : fsys::ToDiskPath(JoinPath(root, kMoveLock));
}

struct MoveNote {
  std::string source, target, key;
};

bool WriteMoveNote(const CString& path, const MoveNote& note) {
  CReplacementFile file;
  if (!file.Open(path, fsys::Visibility::kPrivate)) return false;
  file.GetStream() << note.source << "\r\n" << note.target << "\r\n" << note.key << "\r\n";
  return file.Commit();
}

bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// false when there is no note, or only part of one (which no move wrote).
bool ReadMoveNote(const CString& path, MoveNote& note) {
  std::ifstream in(fsys::ToDiskPath(path), std::ios::binary);
  return in && ReadLine(in, note.source) && ReadLine(in, note.target) && ReadLine(in, note.key) &&
         !note.key.empty();
}

}  // namespace

bool CLocalMailStore::MoveToMailbox(CMessageList& list, const CString& key, const char* target) {
  const CString& root = m_folders.storeRoot.GetPath();
  // A refused target leaves nothing behind, not even the lock file.
  CFolderLocation folder;
  if (ResolveMailboxFolder(m_folders.storeRoot, target, fsys::Visibility::kPrivate, folder) != 0) {
    return false;
  }
  CLockFile lock(MoveLockPath(root), CFileLock::Mode::kExclusive);
  const CString notePath = JoinPath(root, kMoveNote);
  if (!lock.IsLocked() ||
      !WriteMoveNote(notePath, {m_currentMailbox.str(), std::string(target), key.str()})) {
    return false;
  }
  const bool moved = CopyToMailbox(list, key, target) && RemoveFromMailbox(list, key);
  // A move that failed on its own left the message where it was.
  fsys::RemoveFile(notePath);
  return moved;
}

void CLocalMailStore::FinishInterruptedMove() {
  const CString& root = m_folders.storeRoot.GetPath();
  if (root.IsEmpty()) return;
  const CString notePath = JoinPath(root, kMoveNote);
  // Looked for on every selection; a move makes it by exactly this name.
  if (!fsys::IsFile(notePath, fsys::LastName::kAsGiven)) return;
  CLockFile lock(MoveLockPath(root), CFileLock::Mode::kExclusive);
  MoveNote note;
  if (!lock.IsLocked() || !ReadMoveNote(notePath, note)) return;
  CLocalMailStore source(*this);
  // Not OpenMailbox of this class, which would look for the note again.
  if (source.CMailStore::OpenMailbox(note.source.empty() ? nullptr : note.source.c_str()) == 0) {
    source.SetIndexPath();
    CMessageList list;
    LoadOrRebuildIndex(source.m_folders.current.GetPath(), list);
    const CString key(note.key.c_str());
    CString file;
    if (list.FindByMessageId(key, m_keyMatch) &&
        MakeMessageCachePath(source.m_folders.current.GetPath(), key, file)) {
      // Without its file the message had reached the target already.
      if (!FileExists(file) || source.CopyToMailbox(list, key, note.target.c_str())) {
        source.RemoveFromMailbox(list, key);
      }
    }
  }
  fsys::RemoveFile(notePath);
}
