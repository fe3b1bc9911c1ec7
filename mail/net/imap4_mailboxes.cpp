// The IMAP4 client's mailboxes: the tree from LIST (and NAMESPACE), and
// creating, removing, renaming and emptying them on the server.
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/result_codes.h"
#include "mail/net/imap4_command.h"
#include "mail/net/imap4_commands.h"
#include "mail/net/imap4_mailbox_name.h"
#include "mail/net/imap4_reply.h"
#include "mail/net/imap4_server.h"
#include "mail/store/mailbox_name.h"
#include "mail/store/message_cache.h"
#include "platform/decimal.h"

namespace {

bool HasAttribute(const CImap4Item& attributes, const char* word) {
  for (const CImap4Item& item : attributes.items) {
    if (item.IsAtom(word)) return true;
  }
  return false;
}

// "* LIST (attributes) delimiter name": the delimiter, or 0 for NIL.
char ListDelimiter(const CImap4Item& item) {
  return item.kind == CImap4Item::kString && item.text.size() == 1 ? item.text[0] : 0;
}

bool IsListResponse(const CImap4Items& items) {
  return items.size() >= 4 && items[0].IsAtom(imap4::kList) && items[1].kind == CImap4Item::kList;
}

// Names are told apart byte for byte ("Work" and "work" are two mailboxes),
// but for INBOX, which servers match ignoring case.
std::string ListingKey(const CString& name) {
  if (name.CompareNoCase("inbox") == 0) return "inbox";
  return name.str();
}

// The names a listing holds so far, found at once: a server with a hundred
// thousand mailboxes lists in linear time.
class ListedNames {
 public:
  explicit ListedNames(const CMailboxList& list) {
    for (const CMailboxEntry& entry : list) m_names.insert(ListingKey(entry.Name));
  }
  // False when the name is listed already.
  bool Add(const CString& name) { return m_names.insert(ListingKey(name)).second; }

 private:
  std::unordered_set<std::string> m_names;
};

void AddListEntry(const CImap4Items& items, const CImap4Namespace& space, CMailboxList& list,
                  ListedNames& listed) {
  const CImap4Item& attributes = items[1];
  const CImap4Item& name = items[3];
  if (HasAttribute(attributes, imap4::kNoSelect) || HasAttribute(attributes, "\\NONEXISTENT") ||
      !name.IsText()) {
    return;
  }
  CMailboxEntry entry;
  if (!DecodeImapMailboxName(name.text, ListDelimiter(items[2]), space, entry.Name) ||
      !listed.Add(entry.Name)) {
    return;
  }
  entry.Index = int(list.size());
  entry.Attributes = CMailboxEntry::kSelectable;
  if (!HasAttribute(attributes, imap4::kNoInferiors))
    entry.Attributes |= CMailboxEntry::kMayHaveChildren;
  list.push_back(entry);
}

// One namespace of a NAMESPACE reply: (prefix delimiter ...).
bool ReadNamespace(const CImap4Item& item, std::string& prefix, char& delimiter) {
  if (item.kind != CImap4Item::kList || item.items.empty() || !item.items[0].IsText()) return false;
  prefix = item.items[0].text;
  delimiter = item.items.size() > 1 ? ListDelimiter(item.items[1]) : 0;
  return true;
}

// "* NAMESPACE personal other shared": each is NIL or a list of namespaces.
// The first personal one holds the user's mailboxes.
bool ParseNamespaceReply(const CImap4Items& items, CImap4Namespace& space) {
  if (items.size() < 2 || !items[0].IsAtom(imap4::kNamespace)) return false;
  bool personal = false;
  for (size_t i = 1; i < items.size(); ++i) {
    for (const CImap4Item& item : items[i].items) {
      std::string prefix;
      char delimiter = 0;
      if (!ReadNamespace(item, prefix, delimiter)) continue;
      if (i == 1 && !personal) {
        space.prefix = prefix;
        space.delimiter = delimiter;
        personal = true;
      } else if (!prefix.empty()) {
        space.otherPrefixes.push_back(prefix);
      }
    }
  }
  return personal;
}

}  // namespace

bool CImap4Server::EncodeName(const char* name, CString& wire) {
  return name && IsValidMailboxName(name) && EncodeImapMailboxName(name, Namespace(), wire);
}

const CImap4Namespace& CImap4Server::Namespace() {
  if (m_namespaceKnown) return m_namespace;
  CImap4Namespace space;
  bool known = m_hasNamespace && AskNamespace(space);
  if (!known) {
    // Without a personal namespace the names have no prefix; LIST tells
    // the delimiter.
    space = CImap4Namespace();
    known = AskDelimiter(space.delimiter);
  }
  m_namespace = space;
  m_namespaceKnown = known;
  return m_namespace;
}

bool CImap4Server::AskNamespace(CImap4Namespace& space) {
  bool personal = false;
  const bool ok = Run(CImap4Command(NextTag(), imap4::kNamespace), [&](const CImap4Response& r) {
    if (!personal) personal = ParseNamespaceReply(r.Items(), space);
  });
  return ok && personal;
}

// The delimiter of the names without a prefix ('/' while unknown).
bool CImap4Server::AskDelimiter(char& delimiter) {
  delimiter = '/';
  return Run(CImap4Command(NextTag(), imap4::kList).String("").String(""),
             [&](const CImap4Response& r) {
               const CImap4Items& items = r.Items();
               if (items.size() >= 3 && items[0].IsAtom(imap4::kList)) {
                 delimiter = ListDelimiter(items[2]);
               }
             });
}

bool CImap4Server::ListMailboxes(const char* pattern, CMailboxList& list) {
  ListedNames listed(list);
  const CImap4Namespace& space = Namespace();
  return Run(CImap4Command(NextTag(), imap4::kList).String("").String(pattern),
             [&](const CImap4Response& r) {
               const CImap4Items& items = r.Items();
               if (!IsListResponse(items)) return;
               AddListEntry(items, space, list, listed);
             });
}

std::unique_ptr<CMailboxList> CImap4Server::GetMailboxTree() {
  auto list = std::make_unique<CMailboxList>();
  if (!ListMailboxes("*", *list)) return nullptr;
  // Namespaces that LIST "" * may not reach.
  std::vector<std::string> prefixes = Namespace().otherPrefixes;
  if (!Namespace().prefix.empty()) prefixes.insert(prefixes.begin(), Namespace().prefix);
  for (const std::string& prefix : prefixes) ListMailboxes((prefix + "*").c_str(), *list);
  if (list->empty()) return nullptr;
  return list;
}

BOOL CImap4Server::MakeMailbox(const char* name) {
  CString wire;
  return EncodeName(name, wire) && Run(CImap4Command(NextTag(), imap4::kCreate).String(wire));
}

int CImap4Server::GetMessageCount(const CString& wire) {
  int64_t count = -1;
  bool ok = Run(CImap4Command(NextTag(), imap4::kStatus).String(wire).Atom("(MESSAGES)"),
                [&](const CImap4Response& r) {
                  const CImap4Items& items = r.Items();
                  if (items.size() < 3 || !items[0].IsAtom(imap4::kStatus)) return;
                  const CImap4Item* value = FindItemAfter(items[2].items, "MESSAGES");
                  if (!value || !decimal::Parse(value->text.c_str(),
                                                decimal::DigitsOnly(0, INT32_MAX), &count)) {
                    count = -1;
                  }
                });
  return ok ? int(count) : -1;
}

void CImap4Server::RemoveMailboxCache(const char* name) {
  const CStoreFolders& cache = m_serverCache.GetFolders();
  RemoveCacheFolder(m_serverCache.GetMailboxFolder(name).GetPath(), cache.root.GetPath());
}

// Only an empty mailbox is removed: its messages would be lost.
BOOL CImap4Server::DeleteMailbox(const char* name) {
  CString wire;
  if (!EncodeName(name, wire) || GetMessageCount(wire) != 0) return FALSE;
  if (!Run(CImap4Command(NextTag(), imap4::kDelete).String(wire))) return FALSE;
  RemoveMailboxCache(name);
  return TRUE;
}

BOOL CImap4Server::ChangeMailboxName(const char* oldName, const char* newName) {
  CString oldWire, newWire;
  if (!EncodeName(oldName, oldWire) || !EncodeName(newName, newWire)) return FALSE;
  if (!Run(CImap4Command(NextTag(), imap4::kRename).String(oldWire).String(newWire))) return FALSE;
  RemoveMailboxCache(oldName);
  return TRUE;
}

BOOL CImap4Server::EmptyMailbox(const char* name) {
  const CString previous = m_currentMailbox;
  if (OpenMailbox(name) != RESULT_SUCCESS) return FALSE;
  // An empty mailbox has nothing to flag: "1:*" would name no message.
  bool emptied = m_exists == 0 || (Run(CImap4Command(NextTag(), imap4::kStore)
                                           .Atom(imap4::kAllMessages)
                                           .Atom("+FLAGS.SILENT (\\Deleted)")) &&
                                   Run(CImap4Command(NextTag(), imap4::kExpunge)));
  OpenMailbox(previous.IsEmpty() ? nullptr : previous.c_str());
  if (!emptied) return FALSE;
  RemoveMailboxCache(name);
  return TRUE;
}
