/*
 * Defines the send extension's command table and the identity texts its base class asks for. Each
 * row binds a command name to a member, and its text gives the defaults of the query fields, where
 * "~" is a field not given. The two post rows with an empty text name members that take the
 * request body and its length rather than parsed fields.
 */
#include "send/qn_post_extension.h"

namespace {

// The commands of the send extension; Default stays the last row.
constexpr CommandEntry kCommands[] = {
    QN_POST_COMMAND(CQnPostExtension, SendMailWithAttach, ""),
    QN_POST_COMMAND(CQnPostExtension, SendMailNoAttach,
                    "Next=~ Error=back.kpx Digest=~ UserName=~ ForwardMessage=~ References=~ "
                    "slPriority=0 slSignature=-1 txToAddress=~ txCcAddress=~ txBccAddress=~ "
                    "txSubject=~ taMessageBody=~"),
    QN_COMMAND(CQnPostExtension, OpenSend,
               "Next=wrt_msg.kpx Error=close.kpx Digest=~ UserName=~ ToAddress=~"),
    QN_COMMAND(CQnPostExtension, OpenReply,
               "Mailbox Next=wrt_msg.kpx Error=close.kpx Digest=~ UserName=~ SeqNo=~ UID=~"),
    QN_COMMAND(CQnPostExtension, OpenForward,
               "Mailbox Next=wrt_msg.kpx Error=close.kpx Digest=~ UserName=~ SeqNo=~ UID=~"),
    QN_COMMAND(CQnPostExtension, ListTemplate,
               "Next=tmp_list.kpx Error=close.kpx Digest=~ UserName=~"),
    QN_COMMAND(CQnPostExtension, GetTemplate,
               "Next=tmp_body.kpx Error=close.kpx Digest=~ UserName=~ TemplateType=2 FileName=~"),
    QN_POST_COMMAND(CQnPostExtension, TestFormBasedFileUpload, ""),
    QN_COMMAND(CQnPostExtension, Default, ""),
};
// The table is built at compile time from the rows, so GetCommandTable returns the same object for
// every request.
constexpr CommandTable kCommandTable = MakeCommandTable(kCommands);

}  // namespace

// The delimiter ('&' unless given) goes unchanged to CQnExtension.
CQnPostExtension::CQnPostExtension(char delimiter) : CQnExtension(delimiter) {}

CQnPostExtension::~CQnPostExtension() = default;

const char* CQnPostExtension::GetTitle() const {
  return "Web Server Extension (SEND) DLL for Quorvane";
}

DWORD CQnPostExtension::HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  // Every request enters through the base class's query-rewriting entry point; this override adds
  // nothing to it.
  return HttpExtensionProcRewritingQuery(ecb);
}

const CommandTable& CQnPostExtension::GetCommandTable() const {
  return kCommandTable;
}

const char* CQnPostExtension::GetDescription() const {
  return "QnPost Extension";
}

const char* CQnPostExtension::GetExtensionClassName() const {
  return "CQnPostExtension";
}
