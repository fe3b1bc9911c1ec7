#include "mail/mime/tag_guard_filters.h"

#include <cstring>

#include "platform/sjis.h"

namespace {

// True when p begins with the upper-case word, in any letter case.
bool StartsWithNoCase(const char* p, const char* word) {
  for (; *word; ++p, ++word) {
    if (sjis::ToUpperAscii(*p) != *word) return false;
  }
  return true;
}

// Copies text to out with "<TAG" and "</TAG" of each listed tag written as
// "&lt;TAG" and "&lt;/TAG"; answers false (out unused) when nothing matched.
bool GuardTags(const char* text, const char* const* tags, std::string& out) {
  const char* p = text ? strchr(text, '<') : nullptr;
  if (!p) return false;
  bool changed = false;
  out.assign(text, p);
  while (*p) {
    if (*p != '<') {
      out += *p++;
      continue;
    }
    const char* name = p + 1;
    bool closing = *name == '/';
    if (closing) ++name;
    const char* hit = nullptr;
    for (const char* const* t = tags; *t && !hit; ++t) {
      if (StartsWithNoCase(name, *t)) hit = *t;
    }
    if (!hit) {
      out += *p++;
      continue;
    }
    out += closing ? "&lt;/" : "&lt;";
    out += hit;
    p = name + strlen(hit);
    changed = true;
  }
  return changed;
}

const char* const kPreTags[] = {"PRE", nullptr};
const char* const kScriptTags[] = {"SCRIPT", "OBJECT", nullptr};

}  // namespace

COutputFilter* CPreTagFilter::WriteText(const char* text) {
  if (!GuardTags(text, kPreTags, m_scratch)) return COutputFilter::WriteText(text);
  return COutputFilter::WriteText(m_scratch.c_str());
}

COutputFilter* CScriptTagFilter::WriteText(const char* text) {
  if (!GuardTags(text, kScriptTags, m_scratch)) return COutputFilter::WriteText(text);
  return COutputFilter::WriteText(m_scratch.c_str());
}
