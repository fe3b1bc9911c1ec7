/*
 * Defines the receive extension: a one-row command table holding only the Default command, fixed
 * title and name strings, and a request entry point that passes every request to the base class's
 * query-rewriting handler.
 */
#include "common/web/qn_pull_extension.h"

namespace {

// The commands of the receive extension; Default stays the last row.
constexpr CommandEntry kCommands[] = {
    QN_COMMAND(CQnPullExtension, Default, ""),
};
// Built at compile time; GetCommandTable hands out a reference to this one object on every call.
constexpr CommandTable kCommandTable = MakeCommandTable(kCommands);

}  // namespace

CQnPullExtension::CQnPullExtension(char delimiter) : CQnExtension(delimiter) {}

CQnPullExtension::~CQnPullExtension() = default;

const char* CQnPullExtension::GetTitle() const {
  return "Web Server Extension (RECV) DLL for Quorvane";
}

DWORD CQnPullExtension::HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) {
  // Each request goes through HttpExtensionProcRewritingQuery of the base class.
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
