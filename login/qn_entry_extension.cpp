/*
 * Registers the login extension with its CQnExtension base: a command table built at compile time
 * lists Login, Logout and ForceLogout as posted commands with their default parameters, and
 * Default as the last row. The accessors return fixed strings and that one table.
 */
#include "login/qn_entry_extension.h"

namespace {

// The commands of the login extension; Default stays the last row.
constexpr CommandEntry kCommands[] = {
    QN_POST_COMMAND(CQnEntryExtension, Login,
                    "Next=welcome.kpx Error=error.kpx Digest=~ txUserName=~ txPassword=~"),
    QN_POST_COMMAND(CQnEntryExtension, Logout,
                    "Next=logout.kpx Error=error.kpx Digest=~ UserName=~"),
    QN_POST_COMMAND(CQnEntryExtension, ForceLogout,
                    "Next=logout.kpx Error=error.kpx Digest=~ UserName=~ Password=~"),
    QN_COMMAND(CQnEntryExtension, Default, ""),
};
// The table is built once at compile time, so every instance returns the same table.
constexpr CommandTable kCommandTable = MakeCommandTable(kCommands);

}  // namespace

// The delimiter is passed unchanged to CQnExtension.
CQnEntryExtension::CQnEntryExtension(char delimiter) : CQnExtension(delimiter) {}

CQnEntryExtension::~CQnEntryExtension() = default;

const char* CQnEntryExtension::GetTitle() const {
  return "Web Server Extension (LOGIN) DLL for Quorvane";
}

const CommandTable& CQnEntryExtension::GetCommandTable() const {
  return kCommandTable;
}

const char* CQnEntryExtension::GetDescription() const {
  return "QnEntry Extension";
}

const char* CQnEntryExtension::GetExtensionClassName() const {
  return "CQnEntryExtension";
}
