// Choosing the command of a request and where its parameter text begins.
#pragma once
#include <string>

#include "platform/command_table.h"

struct CommandChoice {
  const CommandEntry* pEntry = nullptr;  // null: a POST naming no command of the table
  size_t nParamOffset = 0;               // start of the parameter text in the request text
};

// Cuts trailing CR, LF and blanks of the request text (GET: the query; POST:
// the body) by overwriting them with NUL, keeping its first character. The
// size of text stays, so a raw body still counts them.
void TrimRequestText(std::string& text);

// Picks the command for a request whose trimmed text is text (the text is
// read as a NUL-terminated string and may lose a final '?'). query is the
// server's query string, which names the command of a POST.
CommandChoice SelectCommand(const CommandTable& table, bool isGet, const char* query,
                            std::string& text, char delimiter);

// The row a GET with this query runs, chosen as the dispatch layer chooses
// it; null when none. The server asks before it calls a module, to refuse
// the rows kept for POST.
const CommandEntry* SelectGetCommand(const CommandTable& table, const char* query, char delimiter);
