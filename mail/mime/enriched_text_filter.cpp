/*
 * Turns one line of enriched text into HTML. WriteText first undoes the earlier escaping of '<'
 * and '>', then walks the line tag by tag, replacing commands found in the table with their HTML
 * and escaping everything else again. Lines holding no '<' and no "&lt;" pass on unchanged. The
 * two member strings are reused from line to line.
 */
#include "mail/mime/enriched_text_filter.h"

#include <cstring>

#include "platform/sjis.h"

namespace {

struct Command {
  const char* tag;
  const char* html;
};

// Searched in this order, letter case ignored.
const Command kCommands[] = {
    {"<bold>", "<B>"},
    {"<italic>", "<I>"},
    {"<fixed>", "<TT>"},
    {"<smaller>", "<SMALL>"},
    {"<bigger>", "<BIG>"},
    {"<underline>", "<U>"},
    {"<center>", "<CENTER>"},
    {"<lt>", "&lt;"},
    {"<nl>", "<BR>"},
    {"<np>", ""},
    {"<color>", ""},
    {"</bold>", "</B>"},
    {"</italic>", "</I>"},
    {"</fixed>", "</TT>"},
    {"</smaller>", "</SMALL>"},
    {"</bigger>", "</BIG>"},
    {"</underline>", "</U>"},
    {"</center>", "</CENTER>"},
    {"</color>", "</FONT>"},
    {"<param>red</param>", "<FONT color=red>"},
    {"<param>blue</param>", "<FONT color=blue>"},
    {"<param>green</param>", "<FONT color=green>"},
    {"<param>yellow</param>", "<FONT color=yellow>"},
    {"<param>cyan</param>", "<FONT color=cyan>"},
    {"<param>magenta</param>", "<FONT color=magenta>"},
    {"<param>black</param>", "<FONT color=black>"},
    {"<param>white</param>", "<FONT color=white>"},
};

const char* FindCommand(const char* tag, size_t length) {
  for (const Command& c : kCommands) {
    // Only an exact-length match counts, so "<bolder>" finds nothing.
    if (strlen(c.tag) == length && sjis::CompareNoCase(tag, length, c.tag, length) == 0) {
      return c.html;
    }
  }
  return nullptr;
}

// Text between commands: '&' stays, so entities of an earlier escaping survive.
void AppendText(const char* p, size_t n, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    switch (p[i]) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += p[i];
    }
  }
}

void Unescape(const char* text, std::string& line) {
  line.clear();
  for (const char* p = text; *p; ++p) {
    // Only "&lt;" and "&gt;" are undone; "&amp;lt;" stays as it is because its '&' starts "&amp;".
    if (*p == '&' && strncmp(p, "&lt;", 4) == 0) {
      line += '<';
      p += 3;
    } else if (*p == '&' && strncmp(p, "&gt;", 4) == 0) {
      line += '>';
      p += 3;
    } else {
      line += *p;
    }
  }
}

// The end of the tag at p ('<'): after its '>', or null when it has none. A
// colour parameter runs to the first '>' after "<param>", taking its end tag.
const char* TagEnd(const char* p) {
  const char* from = p;
  // For example, "<param>red</param>" ends after "</param>", so the whole colour parameter is
  // looked up as one tag, the '>' of "<param>" itself being skipped.
  if (strlen(p) >= 7 && sjis::CompareNoCase(p, 7, "<param>", 7) == 0) from = p + 7;
  const char* close = strchr(from, '>');
  return close ? close + 1 : nullptr;
}

}  // namespace

COutputFilter* CEnrichedTextFilter::WriteText(const char* text) {
  if (!text || (!strchr(text, '<') && !strstr(text, "&lt;"))) return COutputFilter::WriteText(text);
  Unescape(text, m_line);
  m_out.clear();
  const char* p = m_line.c_str();
  while (*p) {
    const char* open = strchr(p, '<');
    if (!open) {
      AppendText(p, strlen(p), m_out);
      break;
    }
    AppendText(p, size_t(open - p), m_out);
    const char* end = TagEnd(open);
    // A '<' with no '>' after it ends the line as escaped text.
    if (!end) {
      AppendText(open, strlen(open), m_out);
      break;
    }
    const char* html = FindCommand(open, size_t(end - open));
    if (html) {
      // Commands such as "<np>" and "<color>" map to an empty string and so simply vanish.
      m_out += html;
    } else {
      AppendText(open, size_t(end - open), m_out);
    }
    p = end;
  }
  return COutputFilter::WriteText(m_out.c_str());
}
