// The responses of an IMAP4 server. A response is a line and, for every
// literal announced at the end of a line ("{n}"), exactly n bytes read by
// their count (they may hold anything, line ends and tag-like lines
// included) and the line that continues it. A response is taken apart into
// items: atoms, strings (quoted ones unescaped, literals as they came) and
// parenthesised lists.
#pragma once
#include <string>
#include <vector>

#include "platform/cstring.h"

class CSocketReader;

struct CImap4Item {
  enum Kind { kAtom, kString, kList };

  Kind kind = kAtom;
  std::string text;               // an atom's or a string's bytes
  std::vector<CImap4Item> items;  // a list's members

  // An atom equal to the word, ASCII case ignored.
  bool IsAtom(const char* word) const;
  // An atom or a string; NIL is neither.
  bool IsText() const { return kind == kString || (kind == kAtom && !IsAtom("NIL")); }
};

typedef std::vector<CImap4Item> CImap4Items;

class CImap4Response {
 public:
  // false when the connection ends (or breaks) before the whole response.
  bool Read(CSocketReader& reader);

  // "* ..." data, "+ ..." a continuation request, "tag ..." a command's end.
  bool IsUntagged() const { return m_first == "*"; }
  bool IsContinuation() const { return !m_first.empty() && m_first[0] == '+'; }
  bool HasTag(const CString& tag) const { return m_first == tag.str(); }
  // The tagged OK of the command with this tag.
  bool IsOk(const CString& tag) const;

  // The items after the first one (the '*', '+' or the tag).
  const CImap4Items& Items() const { return m_items; }
  // The line as it came, literals left out.
  const std::string& Line() const { return m_line; }

 private:
  bool Parse();

  std::string m_line;
  std::string m_first;
  std::vector<std::string> m_literals;
  CImap4Items m_items;
};

// The atom after a given atom at the top of a response's items, as in
// "* 3 EXISTS" or "MESSAGES 4"; null when there is none.
const CImap4Item* FindItemAfter(const CImap4Items& items, const char* word);
