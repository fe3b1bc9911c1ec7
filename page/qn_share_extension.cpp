/*
 * Gives the page-generation extension its command table and its names. Its request entry hands
 * each request to the base class's query-rewriting entry.
 */
#include "page/qn_share_extension.h"

namespace {

// The commands of the page-generation extension; Default stays the last row.
constexpr CommandEntry kCommands[] = {
    QN_COMMAND(CQnShareExtension, GenerateHtml,
               "Error=error.kpx Digest=~ UserName=~ UserLevel=~ FileName=~ Mailbox=~ SeqNo=~ "
               "UID=~ ToAddress=~"),
    QN_COMMAND(CQnShareExtension, Default, ""),
};
// Built at compile time from the rows, whose parameter strings give each parameter's default ("~"
// for not given, as GenerateHtmlRequest reads it). Every instance hands out this one table.
constexpr CommandTable kCommandTable = MakeCommandTable(kCommands);

}  // namespace

CQnShareExtension::CQnShareExtension(char delimiter) : CQnExtension(delimiter) {}

CQnShareExtension::~CQnShareExtension() = default;

const char* CQnShareExtension::GetTitle() const {
  return "Web Server Extension (COMMON) DLL for Quorvane";
}

DWORD CQnShareExtension::HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  return HttpExtensionProcRewritingQuery(ecb);
}

const CommandTable& CQnShareExtension::GetCommandTable() const {
  return kCommandTable;
}

const char* CQnShareExtension::GetDescription() const {
  return "QnShare Extension";
}

const char* CQnShareExtension::GetExtensionClassName() const {
  return "CQnShareExtension";
}
