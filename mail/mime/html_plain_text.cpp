/*
 * Turns mail HTML into the text a reader sees. The input is recoded for the parser, parsed as a
 * whole document, and the tree is walked once by CPlainText, which gathers finished lines and a
 * current line. Blocks and paragraphs close the current line at their edges, and white space
 * outside pre collapses into a pending blank. Finish joins the lines with CR LF while squeezing
 * runs of empty lines.
 */
#include "mail/mime/html_plain_text.h"

#include <gumbo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mail/mime/html_parser_input.h"
#include "platform/cp932.h"

namespace {

// What a reader never sees as text.
bool IsHidden(GumboTag tag) {
  return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_HEAD ||
         tag == GUMBO_TAG_TITLE || tag == GUMBO_TAG_TEMPLATE || tag == GUMBO_TAG_NOSCRIPT;
}

// Elements set apart by an empty line.
bool IsParagraph(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
      return true;
    default:
      return false;
  }
}

// Elements that stand on lines of their own.
bool IsBlock(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_BODY:
      return true;
    default:
      return IsParagraph(tag);
  }
}

class CPlainText {
 public:
  // Recurses into children, passing pre down so everything under a pre element keeps its line ends
  // and blanks.
  void Walk(const GumboNode* node, bool pre) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
        node->type == GUMBO_NODE_CDATA) {
      AddText(node->v.text.text, pre);
      return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT &&
        node->type != GUMBO_NODE_TEMPLATE) {
      return;
    }
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    const GumboTag tag =
        node->type == GUMBO_NODE_DOCUMENT ? GUMBO_TAG_UNKNOWN : node->v.element.tag;
    // Returning here drops the whole subtree, its text included.
    if (IsHidden(tag)) return;
    if (tag == GUMBO_TAG_BR) {
      LineEnd();
      return;
    }
    const bool block = IsBlock(tag), paragraph = IsParagraph(tag);
    if (block) BlockEdge(paragraph);
    for (unsigned i = 0; i < children.length; ++i) {
      Walk(static_cast<const GumboNode*>(children.data[i]), pre || tag == GUMBO_TAG_PRE);
    }
    if (block) BlockEdge(paragraph);
    // After a table cell a blank is pending, so the next cell's text does not run into this one.
    if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) m_blank = true;
  }

  CString Finish() {
    while (!m_lines.empty() && m_lines.back().empty()) m_lines.pop_back();
    LineEnd();
    std::string text;
    size_t empty = 0;
    for (const std::string& line : m_lines) {
      // Between paragraphs one empty line is enough.
      empty = line.empty() ? empty + 1 : 0;
      if (empty > 1 || (line.empty() && text.empty())) continue;
      text += line;
      text += "\r\n";
    }
    return CString(text);
  }

 private:
  void AddText(const char* utf8, bool pre) {
    const char* end = utf8 + std::char_traits<char>::length(utf8);
    for (const char* p = utf8; p < end;) {
      uint32_t cp = 0;
      p += DecodeUtf8(p, end, &cp);
      // Inside pre an LF ends the line and an NBSP becomes a blank; outside pre, blanks, TABs,
      // line ends and NBSP only mark a pending blank; everything else goes to AddPoint.
      if (pre && cp == '\n') {
        LineEnd();
      } else if (!pre && (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == 0xA0)) {
        m_blank = true;
      } else {
        AddPoint(cp == 0xA0 ? ' ' : cp);
      }
    }
  }

  void AddPoint(uint32_t cp) {
    if (cp < 0x20 && cp != '\t') return;
    // A pending blank is written only after a character, so a line never starts with one.
    if (m_blank && !m_line.empty()) m_line += ' ';
    m_blank = false;
    if (cp < 0x80) {
      m_line += char(cp);
    } else if (!AppendOwnBytes(cp, m_line)) {
      std::string utf8;
      AppendUtf8(cp, utf8);
      const std::string sjis = cp932::FromUtf8(utf8);
      m_line += sjis.empty() ? std::string("?") : sjis;
    }
  }

  // Called only for points of 0x80 and above: U+00E9 gives C3 A9, U+3042 gives E3 81 82.
  static void AppendUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
    } else {
      if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
      } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
      }
      out += char(0x80 | ((cp >> 6) & 0x3F));
    }
    out += char(0x80 | (cp & 0x3F));
  }

  void LineEnd() {
    m_lines.push_back(m_line);
    m_line.clear();
    m_blank = false;
  }
  // A block begins and ends on a line of its own; a paragraph has an empty
  // line before and after it.
  void BlockEdge(bool paragraph) {
    if (!m_line.empty()) LineEnd();
    // An empty line is added only after a non-empty one, so nested paragraphs share a single empty
    // line.
    if (paragraph && !m_lines.empty() && !m_lines.back().empty()) m_lines.emplace_back();
    m_blank = false;
  }

  std::vector<std::string> m_lines;
  std::string m_line;
  bool m_blank = false;
};

}  // namespace

CString HtmlPlainText(const std::string& html) {
  std::string input;
  MakeParserInput(html.data(), html.size(), input);
  GumboOptions options = kGumboDefaultOptions;
  // Errors are not collected; the tree is freed before Finish, which reads only the gathered
  // lines.
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, input.data(), input.size());
  if (!output) return CString();
  CPlainText text;
  text.Walk(output->document, false);
  gumbo_destroy_output(&options, output);
  return text.Finish();
}
