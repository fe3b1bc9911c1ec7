/*
 * Sets out the receive extension's command table, and the fixed texts and entry point its base
 * class asks for. Each row of kCommands ties a command name to the member of that name and to a
 * parameter text. The names in that text run in the same order as the member's parameters after
 * ctxt, with a value after '=' where one is given. The rows that create, remove, rename, retitle,
 * copy or move use QN_POST_COMMAND, and the reading rows use QN_COMMAND. RemoveSelectMail's row
 * names no parameters, since that member takes the request body's bytes and length instead.
 */
#include "receive/qn_pull_extension.h"

namespace {

// The commands of the receive extension; Default stays the last row.
constexpr CommandEntry kCommands[] = {
    QN_COMMAND(CQnPullExtension, MailList,
               "Mailbox Next=msg_list.kpx Error=close.kpx Digest=~ UserName=~ Refresh=1 "
               "SortType=-1 SortReverse=0 UseMailbox=0"),
    QN_COMMAND(CQnPullExtension, OpenMail,
               "Mailbox Next=msg_body.kpx Error=close.kpx Digest=~ UserName=~ SeqNo=~ UID=~ "
               "UseMailbox=0 SortType=-1 SortReverse=0"),
    QN_COMMAND(CQnPullExtension, DisplayMail,
               "Mailbox Next=msg_head.kpx Error=close.kpx Digest=~ UserName=~ SeqNo=~ UID=~"),
    QN_COMMAND(CQnPullExtension, CheckNewMail,
               "Mailbox Next=msg_more.kpx Error=msg_more.kpx Digest=~ UserName=~"),
    QN_COMMAND(CQnPullExtension, Download,
               "Mailbox Next=confirm.kpx Error=close.kpx Digest=~ UserName=~ SeqNo=~ UID=~ "
               "Convert=0"),
    QN_COMMAND(CQnPullExtension, OpenFile,
               "Mailbox Next=msg_file.kpx Error=close.kpx Digest=~ UserName=~ FileName=~ "
               "UseMailbox=0"),
    QN_COMMAND(CQnPullExtension, MailboxList,
               "Next=mailbox.kpx Error=close.kpx Digest=~ UserName=~ Mailbox=~"),
    QN_POST_COMMAND(CQnPullExtension, CreateMailbox,
                    "Mailbox Next=confirm.kpx Error=confirm.kpx Digest=~ UserName=~"),
    QN_POST_COMMAND(CQnPullExtension, RemoveMailbox,
                    "Mailbox Next=confirm.kpx Error=confirm.kpx Digest=~ UserName=~"),
    QN_POST_COMMAND(CQnPullExtension, RenameMailbox,
                    "OldMailbox NewMailbox Next=confirm.kpx Error=confirm.kpx Digest=~ UserName=~"),
    QN_POST_COMMAND(
        CQnPullExtension, ChangeMailboxTitle,
        "MailboxName MailboxTitle Next=confirm.kpx Error=confirm.kpx Digest=~ UserName=~"),
    QN_POST_COMMAND(CQnPullExtension, RemoveMail,
                    "Mailbox Next=confirm.kpx Error=confirm.kpx Digest=~ UserName=~ SeqNo=~ UID=~"),
    QN_POST_COMMAND(CQnPullExtension, RemoveSelectMail, ""),
    QN_POST_COMMAND(CQnPullExtension, CopyMail,
                    "SrcMailbox DstMailbox Next=confirm.kpx Error=confirm.kpx Digest=~ UserName=~ "
                    "SeqNo=~ UID=~"),
    QN_POST_COMMAND(CQnPullExtension, MoveMail,
                    "SrcMailbox DstMailbox Next=confirm.kpx Error=confirm.kpx Digest=~ UserName=~ "
                    "SeqNo=~ UID=~"),
    QN_COMMAND(CQnPullExtension, Default, ""),
};
// Built once from kCommands at compile time. GetCommandTable hands out a reference to it, which
// stays valid for the whole run because the table has static storage.
constexpr CommandTable kCommandTable = MakeCommandTable(kCommands);

}  // namespace

// The delimiter, '&' unless given, goes unchanged to CQnExtension.
CQnPullExtension::CQnPullExtension(char delimiter) : CQnExtension(delimiter) {}

CQnPullExtension::~CQnPullExtension() = default;

const char* CQnPullExtension::GetTitle() const {
  return "Web Server Extension (RECV) DLL for Quorvane";
}

// Each request goes straight to the base class's HttpExtensionProcRewritingQuery, and its return
// value is the status this entry point reports.
DWORD CQnPullExtension::HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return HttpExtensionProcRewritingQuery(ecb);
}

const CommandTable& CQnPullExtension::GetCommandTable() const {
  return kCommandTable;
}

const char* CQnPullExtension::GetDescription() const {
  return "QnPull Extension";
}

const char* CQnPullExtension::GetExtensionClassName() const {
  return "CQnPullExtension";
}
