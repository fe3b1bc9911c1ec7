// CTemplateLine: a template line cut once into its literal runs and its
// variables, each variable's row looked up then. A line expanded many times
// (a REPEAT block's, for every message of a list, or a DEFINE line) costs
// only its handlers and its literal bytes after the first time.
#pragma once
#include <string>
#include <vector>

#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;
struct VariableRow;

class CTemplateLine {
 public:
  // Tags are "<!--%" name "%-->"; an unclosed tag takes the rest of the line.
  // A tag naming no variable stands as the unknown-tag mark.
  explicit CTemplateLine(const char* line);

  // The line with its tags replaced; no line end is added.
  void Expand(CTemplatePage& page, CPageOutput& output) const;

 private:
  struct Piece {
    std::string text;        // written as it stands (before the variable)
    const VariableRow* row;  // null: none, or an unknown tag when tagged
    CString tag;             // the text between the tag's marks
    bool tagged;
  };
  std::vector<Piece> m_pieces;
};
