// The variable table of the template language: each tag names a row, and the
// row's handler writes the variable's value into the page. Rows are matched
// in table order; the first whose name equals, ignoring ASCII case, as many
// characters after "<!--%" as the row compares wins.
#pragma once
#include "platform/cstring.h"

class CPageOutput;
class CTemplatePage;

// tag: the text between "<!--%" and "%-->" (the rest of the line when the
// tag is not closed). Handlers never fail.
typedef void (*VariableHandler)(CTemplatePage& page, const CString& tag, CPageOutput& output);

struct VariableRow {
  const char* pszName;
  int nCompareLength;
  VariableHandler pfnHandler;
};

// The row the text after "<!--%" names; null when none does.
const VariableRow* FindVariableRow(const char* text);

// The whole table, in matching order.
int GetVariableRowCount();
const VariableRow& GetVariableRow(int index);
