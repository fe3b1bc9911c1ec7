/*
 * Rebuilds mail HTML from a parse tree so that only listed elements and attributes remain. The
 * input is recoded by MakeParserInput, parsed as a fragment inside a div, and walked by CSanitizer
 * with its own stack. Each element is kept with its tags, unwrapped to its content, or dropped
 * whole. URL attributes go through CHtmlLinkPolicy and style through FilterStyleAttribute; other
 * listed attributes are written again with every sensitive mark as a reference.
 */
#include "mail/mime/html_sanitizer.h"

#include <gumbo.h>

#include <array>
#include <cstring>
#include <vector>

#include "mail/mime/html_parser_input.h"
#include "mail/mime/style_attribute_filter.h"
#include "platform/sjis.h"

namespace {

// kUnwrap writes an element's content without its tags, kKeep writes both, and kDrop writes
// neither.
enum Action { kUnwrap, kKeep, kDrop };

const char* const kKept[] = {
    "a",     "abbr",     "acronym",    "address", "article", "aside",   "b",    "bdi",
    "bdo",   "big",      "blockquote", "br",      "caption", "center",  "cite", "code",
    "col",   "colgroup", "dd",         "del",     "details", "dfn",     "div",  "dl",
    "dt",    "em",       "figcaption", "figure",  "font",    "footer",  "h1",   "h2",
    "h3",    "h4",       "h5",         "h6",      "header",  "hr",      "i",    "img",
    "ins",   "kbd",      "li",         "main",    "mark",    "nav",     "ol",   "p",
    "pre",   "q",        "rp",         "rt",      "ruby",    "s",       "samp", "section",
    "small", "span",     "strike",     "strong",  "sub",     "summary", "sup",  "table",
    "tbody", "td",       "tfoot",      "th",      "thead",   "time",    "tr",   "tt",
    "u",     "ul",       "var",        "wbr",     nullptr};

// Gone with everything inside them.
const char* const kDropped[] = {
    "applet",   "area",     "audio",    "base",     "basefont", "bgsound", "button",   "canvas",
    "datalist", "dialog",   "embed",    "frame",    "frameset", "head",    "iframe",   "input",
    "keygen",   "link",     "map",      "math",     "meta",     "noembed", "noframes", "noscript",
    "object",   "optgroup", "option",   "output",   "param",    "script",  "select",   "source",
    "style",    "svg",      "template", "textarea", "title",    "track",   "video",    nullptr};

// Kept elements that get no end tag and no frame on the walk stack.
const char* const kVoid[] = {"br", "col", "hr", "img", "wbr", nullptr};

// Attributes copied as plain values; any attribute not here and not a URL or style one is left
// out, event handlers such as onclick among them.
const char* const kAttributes[] = {
    "abbr",        "align",    "alt",     "axis",   "bgcolor", "border",   "cellpadding",
    "cellspacing", "char",     "charoff", "clear",  "color",   "cols",     "colspan",
    "compact",     "datetime", "dir",     "face",   "frame",   "headers",  "height",
    "hspace",      "lang",     "noshade", "nowrap", "open",    "reversed", "rows",
    "rowspan",     "rules",    "scope",   "size",   "span",    "start",    "summary",
    "title",       "type",     "valign",  "value",  "vspace",  "width",    nullptr};

bool InList(const char* name, const char* const* list) {
  for (; *list; ++list) {
    if (strcmp(name, *list) == 0) return true;
  }
  return false;
}

struct ActionTable {
  std::array<Action, GUMBO_TAG_LAST + 1> action;
  ActionTable() {
    action.fill(kUnwrap);
    for (const char* const* n = kKept; *n; ++n) action[gumbo_tag_enum(*n)] = kKeep;
    for (const char* const* n = kDropped; *n; ++n) action[gumbo_tag_enum(*n)] = kDrop;
    // A name gumbo does not know maps to GUMBO_TAG_UNKNOWN, so this reset keeps unknown elements
    // unwrapped whatever the lists did to that slot.
    action[GUMBO_TAG_UNKNOWN] = kUnwrap;
  }
};

Action ActionFor(const GumboNode* node) {
  static const ActionTable table;
  if (node->type == GUMBO_NODE_TEMPLATE) return kDrop;
  // Elements in the SVG or MathML namespace are dropped with their content, whatever their name.
  if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return kDrop;
  return table.action[node->v.element.tag];
}

// The attribute value in our bytes: private-use points become Shift_JIS
// again; other characters (from references) are percent-escaped UTF-8, which
// a URL can carry and a style value refuses.
std::string ValueBytes(const char* value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string bytes;
  const char* end = value + strlen(value);
  for (const char* p = value; p < end;) {
    uint32_t cp = 0;
    const size_t n = DecodeUtf8(p, end, &cp);
    if (cp < 0x80) {
      bytes += char(cp);
    } else if (!AppendOwnBytes(cp, bytes)) {
      for (size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        bytes += '%';
        bytes += kHex[b >> 4];
        bytes += kHex[b & 15];
      }
    }
    p += n;
  }
  return bytes;
}

// Our bytes as an attribute value: double-byte characters as they are, every
// mark that could end the value, start a link or break the line as a reference.
void AppendValueBytes(const std::string& bytes, std::string& out) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t width = ShiftJisCharWidth(bytes.data(), i, bytes.size());
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (width == 1 && c < 0x80) {
      AppendParserPoint(c, true, out);
    } else {
      out.append(bytes, i, width);
    }
    i += width;
  }
}

// Used for plain listed attributes: the parser's UTF-8 value turned back into our bytes, with
// references for the marks AppendParserPoint escapes in attributes.
void AppendValue(const char* value, std::string& out) {
  const char* end = value + strlen(value);
  for (const char* p = value; p < end;) {
    uint32_t cp = 0;
    p += DecodeUtf8(p, end, &cp);
    AppendParserPoint(cp, true, out);
  }
}

void AppendText(const char* text, std::string& out) {
  const char* end = text + strlen(text);
  for (const char* p = text; p < end;) {
    uint32_t cp = 0;
    p += DecodeUtf8(p, end, &cp);
    AppendParserPoint(cp, false, out);
  }
}

// use is set before each group so that a true answer carries the right kind: href and cite are
// followed when clicked, while src and background load with the page.
bool IsUrlAttribute(GumboTag tag, const char* name, CHtmlLinkPolicy::Use* use) {
  *use = CHtmlLinkPolicy::kLink;
  if (strcmp(name, "href") == 0) return tag == GUMBO_TAG_A;
  if (strcmp(name, "cite") == 0) {
    return tag == GUMBO_TAG_BLOCKQUOTE || tag == GUMBO_TAG_Q || tag == GUMBO_TAG_DEL ||
           tag == GUMBO_TAG_INS;
  }
  *use = CHtmlLinkPolicy::kLoad;
  if (strcmp(name, "src") == 0) return tag == GUMBO_TAG_IMG;
  if (strcmp(name, "background") == 0) {
    return tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH ||
           tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD ||
           tag == GUMBO_TAG_TFOOT;
  }
  return false;
}

class CSanitizer {
 public:
  CSanitizer(CHtmlLinkPolicy& policy, std::string& out) : m_policy(policy), m_out(out) {}

  // Depth-first with a stack of our own: the input gauge bounds the depth,
  // but the walk must not rest on it.
  void Write(const GumboNode* root) {
    std::vector<Frame> stack;
    // The root gets a null end tag: its children are written, but the root element itself never
    // is.
    stack.push_back({root, 0, nullptr});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const GumboVector& children = frame.node->v.element.children;
      if (frame.next >= children.length) {
        if (frame.endTag) m_out += std::string("</") + frame.endTag + ">";
        stack.pop_back();
        continue;
      }
      // The index moves on before Visit, and frame is read again on the next pass, because Visit
      // may push onto the stack and move its storage.
      const GumboNode* child = static_cast<const GumboNode*>(children.data[frame.next++]);
      Visit(child, stack);
    }
  }

 private:
  struct Frame {
    const GumboNode* node;
    unsigned next;
    const char* endTag;  // null: the element's tag was not written
  };

  void Visit(const GumboNode* node, std::vector<Frame>& stack) {
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        AppendText(node->v.text.text, m_out);
        return;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        break;
      default:
        return;  // comments
    }
    switch (ActionFor(node)) {
      case kDrop:
        return;
      case kUnwrap:
        // An unwrapped element gets a frame without a tag, so its children are visited but no end
        // tag follows.
        stack.push_back({node, 0, nullptr});
        return;
      case kKeep:
        break;
    }
    const char* name = gumbo_normalized_tagname(node->v.element.tag);
    if (!WriteStartTag(node, name)) return;
    // Void elements get no frame, so no end tag is written for them.
    if (!InList(name, kVoid)) stack.push_back({node, 0, name});
  }

  // False when the element is not written: an image without a source of the
  // message's own leaves its alt text, so the reader still sees what it was.
  bool WriteStartTag(const GumboNode* node, const char* name) {
    const GumboElement& element = node->v.element;
    std::string tag = std::string("<") + name;
    bool hasLink = false;
    bool hasSource = false;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      // Attributes in a namespace are left out.
      if (attribute->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) continue;
      const char* attributeName = attribute->name;
      CHtmlLinkPolicy::Use use;
      if (IsUrlAttribute(element.tag, attributeName, &use)) {
        std::string url;
        // A URL the policy refuses removes only that attribute; the element stays.
        if (!m_policy.Filter(ValueBytes(attribute->value), use, url)) continue;
        AppendAttribute(tag, attributeName, url);
        hasLink = hasLink || strcmp(attributeName, "href") == 0;
        hasSource = hasSource || strcmp(attributeName, "src") == 0;
      } else if (strcmp(attributeName, "style") == 0) {
        const std::string style = FilterStyleAttribute(ValueBytes(attribute->value));
        // A style with nothing left after filtering is not written at all.
        if (!style.empty()) AppendAttribute(tag, attributeName, style);
      } else if (InList(attributeName, kAttributes)) {
        tag += std::string(" ") + attributeName + "=\"";
        AppendValue(attribute->value, tag);
        tag += '"';
      }
    }
    // An img whose src was missing or refused is replaced by its alt text; returning false also
    // keeps it off the stack.
    if (element.tag == GUMBO_TAG_IMG && !hasSource) {
      if (const GumboAttribute* alt = gumbo_get_attribute(&element.attributes, "alt")) {
        AppendText(alt->value, m_out);
      }
      return false;
    }
    // A kept href opens in a new window and passes on no referrer or opener.
    if (hasLink) tag += " target=\"_blank\" rel=\"noopener noreferrer\"";
    m_out += tag + ">";
    return true;
  }

  static void AppendAttribute(std::string& tag, const char* name, const std::string& bytes) {
    tag += std::string(" ") + name + "=\"";
    AppendValueBytes(bytes, tag);
    tag += '"';
  }

  CHtmlLinkPolicy& m_policy;
  std::string& m_out;
};

}  // namespace

void SanitizeMailHtml(const char* html, size_t length, CHtmlLinkPolicy& policy, std::string& out) {
  std::string input;
  MakeParserInput(html, length, input);
  GumboOptions options = kGumboDefaultOptions;
  // The tags are read as they would be inside a div.
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;  // errors are not reported, only survived
  GumboOutput* output = gumbo_parse_with_options(&options, input.data(), input.size());
  // When gumbo gives no output, nothing is appended to out.
  if (!output) return;
  CSanitizer(policy, out).Write(output->root);
  gumbo_destroy_output(&options, output);
}
