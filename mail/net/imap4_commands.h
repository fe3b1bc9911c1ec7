// The command lines and words of the IMAP4 client. Every command begins with
// its tag; arguments that are strings are added by CImap4Command.
#pragma once

namespace imap4 {

constexpr char kService[] = "imap";
constexpr int kDefaultPort = 143;

constexpr char kCapability[] = "CAPABILITY";
constexpr char kAuthenticate[] = "AUTHENTICATE";
constexpr char kLogin[] = "LOGIN";
constexpr char kNamespace[] = "NAMESPACE";
constexpr char kSelect[] = "SELECT";
constexpr char kList[] = "LIST";
constexpr char kCreate[] = "CREATE";
constexpr char kDelete[] = "DELETE";
constexpr char kRename[] = "RENAME";
constexpr char kStatus[] = "STATUS";
constexpr char kClose[] = "CLOSE";
constexpr char kUnselect[] = "UNSELECT";
constexpr char kStore[] = "STORE";
constexpr char kLogout[] = "LOGOUT";
constexpr char kExpunge[] = "EXPUNGE";
constexpr char kUidExpunge[] = "UID EXPUNGE";
constexpr char kUidCopy[] = "UID COPY";
constexpr char kUidStore[] = "UID STORE";
constexpr char kUidFetch[] = "UID FETCH";
constexpr char kUidSearch[] = "UID SEARCH";
constexpr char kSearch[] = "SEARCH";
constexpr char kSearchAll[] = "ALL";
constexpr char kFetch[] = "FETCH";
constexpr char kXfilename[] = "XFILENAME";
constexpr char kUidXfilename[] = "UID XFILENAME";

// The header fields of the message list, its other items, and the fetch of
// one whole message.
constexpr char kListItems[] =
    "(BODY.PEEK[HEADER.FIELDS (\"Content-Type\" \"Subject\" \"From\" \"Resent-From\" \"Date\" "
    "\"Resent-Date\" \"X-Priority\" \"X-Msmail-Priority\" \"Message-Id\")] UID RFC822.SIZE FLAGS)";
constexpr char kMessageItem[] = "RFC822";
constexpr char kMessageAndUidItems[] = "(UID RFC822)";
constexpr char kAllMessages[] = "1:*";
// The response codes of SELECT that name the mailbox's UID generation and
// the UID its next message will get.
constexpr char kUidValidity[] = "[UIDVALIDITY ";
constexpr char kUidNext[] = "[UIDNEXT ";

constexpr char kSeen[] = "\\Seen";
constexpr char kDeleted[] = "\\Deleted";
constexpr char kNoSelect[] = "\\NOSELECT";
constexpr char kNoInferiors[] = "\\NOINFERIORS";

// Capabilities.
constexpr char kImap4rev1[] = "IMAP4REV1";
constexpr char kCramMd5[] = "CRAM-MD5";
constexpr char kAuthCramMd5[] = "AUTH=CRAM-MD5";
constexpr char kLoginDisabled[] = "LOGINDISABLED";
constexpr char kUidPlus[] = "UIDPLUS";
constexpr char kNamespaceCapability[] = "NAMESPACE";

constexpr char kInbox[] = "INBOX";
constexpr char kTrash[] = "trash";

}  // namespace imap4
