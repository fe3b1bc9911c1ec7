/*
 * Splits separated text into a CStringList, and does case-blind search, link escaping and line-end
 * removal. The three split functions differ only in the SplitRules they pass to Split. Split walks
 * the text one character at a time, a double-byte character being one step, and hands each cut
 * piece to AddPiece to be filtered.
 */
#include "base/text_utils.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "platform/sjis.h"

namespace {

struct SplitRules {
  char separator;
  bool trim;
  bool quoted;
  bool keepRepeats;
};

// The pieces already in the list, so that a repeat is found at once: a
// recipient field of tens of thousands of addresses splits in linear time.
typedef std::unordered_set<std::string> PieceSet;

// Trimming comes before the repeat check, so " a" and "a" count as one piece. The check compares
// bytes, so "A" and "a" are both kept.
void AddPiece(CStringList& list, CString piece, const SplitRules& rules, PieceSet& seen) {
  if (rules.trim) piece.Trim();
  if (piece.IsEmpty() || (!rules.keepRepeats && !seen.insert(piece.str()).second)) return;
  list.AddTail(piece);
}

void Split(const char* text, CStringList& list, const SplitRules& rules) {
  if (!text) return;
  PieceSet seen;
  // Seeding the set from the list drops pieces that repeat what the caller already holds, not only
  // repeats within this text.
  if (!rules.keepRepeats) {
    for (const CString& piece : list) seen.insert(piece.str());
  }
  size_t len = std::strlen(text);
  size_t start = 0;
  bool inQuote = false;
  for (size_t i = 0; i < len; i += sjis::CharLength(text, i, len)) {
    // A quoted pair ("\"" in "a \"b\", c") neither ends the quote nor cuts.
    if (rules.quoted && inQuote && text[i] == '\\' && i + 1 < len) {
      // Steps onto the character after the backslash, and the loop step then moves past it, so a
      // quote right after a backslash never toggles inQuote.
      i += 1;
      continue;
    }
    if (rules.quoted && text[i] == '"') inQuote = !inQuote;
    if (text[i] != rules.separator || inQuote) continue;
    AddPiece(list, CString(text + start, int(i - start)), rules, seen);
    start = i + 1;
  }
  // This is the piece after the last separator. Text ending in a separator gives an empty piece,
  // which AddPiece drops.
  AddPiece(list, CString(text + start, int(len - start)), rules, seen);
}

}  // namespace

void SplitToList(const char* text, CStringList& list, char separator, bool trim) {
  Split(text, list, {separator, trim, false, false});
}

void SplitToListKeepingRepeats(const char* text, CStringList& list, char separator, bool trim) {
  Split(text, list, {separator, trim, false, true});
}

void SplitQuotedToList(const char* text, CStringList& list, char separator, bool trim) {
  Split(text, list, {separator, trim, true, false});
}

int FindNoCase(const char* text, const char* part) {
  CString upperText(text), upperPart(part);
  upperText.MakeUpper();
  upperPart.MakeUpper();
  return upperText.Find(upperPart);
}

void EscapeLinkUrl(CString& text) {
  // Percent goes first: done last, the "%23" made for "#" would turn into "%2523".
  text.Replace("%", "%25");
  text.Replace("#", "%23");
  text.Replace(" ", "%20");
  text.Replace("?", "%3F");
}

CString WithoutLineEnds(const char* text) {
  CString line;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p != '\r' && *p != '\n') line += *p;
  }
  return line;
}
