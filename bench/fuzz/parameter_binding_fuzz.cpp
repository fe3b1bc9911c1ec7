// libFuzzer target for the request dispatch: any bytes as a GET query, with
// its "%u" escapes rewritten, then the command chosen from a small table and
// its parameters bound by name or position, of every type.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/command_selection.h"
#include "platform/command_table.h"
#include "platform/parameter_binding.h"
#include "platform/parameter_declaration.h"
#include "web/percent_u_rewrite.h"

namespace {

void Ignore(CHttpServer*, CHttpServerContext*, const BoundValue*) {}

const ParamType kListTypes[] = {ParamType::Text,  ParamType::Short,  ParamType::Long,
                                ParamType::Float, ParamType::Double, ParamType::Text};
const ParamType kNoTypes[] = {ParamType::Text};
const CommandEntry kRows[] = {
    {"MailList", &Ignore, kListTypes, 6,
     "Mailbox Number Count=5 Ratio=0.5 Value=1e3 Subject=\"no subject\""},
    {"Default", &Ignore, kNoTypes, 0, ""},
};
const CommandTable kTable = MakeCommandTable(kRows);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ParameterDeclaration declarations[2];
  static const bool parsed = ParseParameterDeclaration(kRows[0], declarations[0]) &&
                             ParseParameterDeclaration(kRows[1], declarations[1]);
  if (!parsed) __builtin_trap();

  const std::string query(reinterpret_cast<const char*>(data), size);
  std::string text = RewritePercentU(query.c_str());
  TrimRequestText(text);
  const CommandChoice choice = SelectCommand(kTable, true, query.c_str(), text, '&');
  if (!choice.pEntry) return 0;
  BoundParameters bound;
  bound.Bind(declarations[choice.pEntry - kRows], text.c_str() + choice.nParamOffset, '&');
  return 0;
}
