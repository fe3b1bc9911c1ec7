#include "send/qn_post_extension.h"

namespace {

// The commands of the send extension; Default stays the last row.
constexpr CommandEntry kCommands[] = {
    QN_COMMAND(CQnPostExtension, SendMailWithAttach, ""),
    QN_COMMAND(CQnPostExtension, SendMailNoAttach,
               "Next=~ Error=back.kpx Digest=~ UserName=~ ForwardMessage=~ References=~ "
               "slPriority=0 slSignature=-1 txToAddress=~ txCcAddress=~ txBccAddress=~ "
               "txSubject=~ taMessageBody=~"),
    QN_COMMAND(CQnPostExtension, TestFormBasedFileUpload, ""),
    QN_COMMAND(CQnPostExtension, Default, ""),
};
constexpr CommandTable kCommandTable = MakeCommandTable(kCommands);

}  // namespace

CQnPostExtension::CQnPostExtension(char delimiter) : CQnExtension(delimiter) {}

CQnPostExtension::~CQnPostExtension() = default;

const char* CQnPostExtension::GetTitle() const {
  return "Web Server Extension (SEND) DLL for Quorvane";
}

DWORD CQnPostExtension::HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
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
