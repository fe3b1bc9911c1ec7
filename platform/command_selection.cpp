/*
 * Picks a command row in this order: a leading MfcISAPICommand=<name> pair; for a GET, a bare
 * leading name, else the Default row; for a POST, the name in the query string. Each match records
 * where the parameters begin.
 */
#include "platform/command_selection.h"

#include <cstring>

#include "platform/sjis.h"

namespace {

constexpr char kCommandKey[] = "MfcISAPICommand";

bool IsTrailingBlank(char c) {
  return c == '\r' || c == '\n' || c == ' ';
}

// "MfcISAPICommand=<name>&<parameters>" at the front of the text.
bool SelectNamedCommand(const CommandTable& table, const char* text, char delimiter,
                        CommandChoice& choice) {
  const char* equals = std::strchr(text, '=');
  if (!equals) return false;
  size_t keyLength = size_t(equals - text);
  // The key is compared case-insensitively over its exact length, so a longer or shorter key
  // fails.
  if (sjis::CompareNoCase(text, keyLength, kCommandKey, sizeof(kCommandKey) - 1) != 0) {
    return false;
  }
  const char* name = equals + 1;
  const char* end = std::strchr(name, delimiter);
  size_t nameLength = end ? size_t(end - name) : std::strlen(name);
  const CommandEntry* entry = table.Find(name, nameLength);
  if (!entry) return false;
  choice.pEntry = entry;
  // For "MfcISAPICommand=Go&A=1" with '&', the name starts at 16 and has length 2, so the
  // parameters begin at 19.
  choice.nParamOffset = size_t(name - text) + nameLength + (end ? 1 : 0);
  return true;
}

// GET: "<command>&<parameters>" or "<command>?<parameters>".
bool SelectLeadingCommand(const CommandTable& table, char* text, char delimiter,
                          CommandChoice& choice) {
  char* separator = std::strchr(text, delimiter);
  char* question = std::strchr(text, '?');
  // A '?' before the delimiter ends the name. A '?' that ends the text is cut away, which leaves
  // no parameters.
  if (question && (!separator || question < separator)) {
    separator = question;
    if (question[1] == '\0') {
      *question = '\0';
      separator = nullptr;
    }
  }
  size_t nameLength = separator ? size_t(separator - text) : std::strlen(text);
  // A name holding '=' is a parameter pair, not a command, so a GET then falls to the Default row.
  if (nameLength == 0 || std::memchr(text, '=', nameLength)) return false;
  const CommandEntry* entry = table.Find(text, nameLength);
  if (!entry) return false;
  choice.pEntry = entry;
  choice.nParamOffset = nameLength + (separator ? 1 : 0);
  return true;
}

}  // namespace

void TrimRequestText(std::string& text) {
  size_t end = text.size();
  while (end > 1 && IsTrailingBlank(text[end - 1])) text[--end] = '\0';
}

CommandChoice SelectCommand(const CommandTable& table, bool isGet, const char* query,
                            std::string& text, char delimiter) {
  CommandChoice choice;
  char* params = text.data();
  if (SelectNamedCommand(table, params, delimiter, choice)) return choice;
  if (isGet) {
    if (SelectLeadingCommand(table, params, delimiter, choice)) return choice;
    choice.pEntry = table.GetDefault();
    return choice;
  }
  const char* name = query ? query : "";
  // An empty query picks Default, but a name missing from the table gives null.
  choice.pEntry = *name ? table.Find(name, std::strlen(name)) : table.GetDefault();
  return choice;
}

const CommandEntry* SelectGetCommand(const CommandTable& table, const char* query, char delimiter) {
  std::string text = query ? query : "";
  TrimRequestText(text);
  return SelectCommand(table, true, query, text, delimiter).pEntry;
}
