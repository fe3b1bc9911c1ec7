/*
 * Cuts a template line once into pieces, each a literal run optionally followed by one tag, and
 * replays them on Expand. Literal bytes are copied as they stand, and a tag calls its variable
 * row's handler with the tag text, or writes the unknown-tag mark when no row was found.
 */
#include "web/template_line.h"

#include <cstring>

#include "web/page_output.h"
#include "web/template_variables.h"

namespace {

const char kTagOpen[] = "<!--%";
const char kTagClose[] = "%-->";
const char kUnknownTag[] = "<!--__UNKNOWN_TAG__-->";

}  // namespace

CTemplateLine::CTemplateLine(const char* line) {
  const size_t nOpen = sizeof(kTagOpen) - 1;
  const size_t nClose = sizeof(kTagClose) - 1;
  const char* p = line;
  while (p && *p) {
    const char* open = std::strstr(p, kTagOpen);
    if (!open) {
      m_pieces.push_back({std::string(p), nullptr, CString(), false});
      return;
    }
    const char* name = open + nOpen;
    const char* close = std::strstr(name, kTagClose);
    CString tag = close ? CString(name, int(close - name)) : CString(name);
    // For "a<!--%X%-->b" this gives {"a", X's row, "X", tagged}, then on the next pass {"b", no
    // row, untagged}. A line that ends right at a tag's close adds no empty trailing piece.
    m_pieces.push_back({std::string(p, size_t(open - p)), FindVariableRow(name), tag, true});
    p = close ? close + nClose : nullptr;
  }
}

void CTemplateLine::Expand(CTemplatePage& page, CPageOutput& output) const {
  for (const Piece& piece : m_pieces) {
    // Cut from a text up to its NUL, the literal runs hold none.
    if (!piece.text.empty()) output.WriteNulFree(piece.text.data(), piece.text.size());
    if (!piece.tagged) continue;
    if (piece.row) {
      piece.row->pfnHandler(page, piece.tag, output);
    } else {
      output.WriteNulFree(kUnknownTag, sizeof(kUnknownTag) - 1);
    }
  }
}
