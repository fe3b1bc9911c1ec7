/*
 * Finds a command's row by scanning the table in order; the first row whose name matches, ignoring
 * case, wins, else null.
 */
#include "platform/command_table.h"

#include <cstring>

#include "platform/sjis.h"

const CommandEntry* CommandTable::Find(const char* name, size_t length) const {
  for (int i = 0; i < nEntries; ++i) {
    const char* rowName = pEntries[i].pszName;
    if (sjis::CompareNoCase(rowName, std::strlen(rowName), name, length) == 0) return &pEntries[i];
  }
  return nullptr;
}
