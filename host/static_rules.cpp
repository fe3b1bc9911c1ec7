#include "host/static_rules.h"

#include <strings.h>

#include "base/served_cache_name.h"

namespace {

bool Is(const std::string& s, const char* name) {
  return strcasecmp(s.c_str(), name) == 0;
}

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::string(suffix).size();
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// A user or level name is one plain folder name.
bool FolderName(const std::string& s) {
  return !s.empty() && s[0] != '.' && s.find(':') == std::string::npos;
}

// A user's folder may also be an escaped one, which begins with ':'.
bool UserFolderName(const std::string& s) {
  return FolderName(s[0] == ':' ? s.substr(1) : s);
}

// No hidden names, no empty components (a trailing '/' names a folder).
bool PlainNames(const std::vector<std::string>& rest) {
  if (rest.empty()) return false;
  for (const std::string& s : rest) {
    if (s.empty() || s[0] == '.') return false;
  }
  return true;
}

// Templates and settings are the server's to read, wherever they lie: a
// user's own templates show how that user's pages are made.
bool ServedFileName(const std::string& name) {
  return !EndsWith(name, ".kpx") && !EndsWith(name, ".ini");
}

}  // namespace

StaticRoute RouteStaticPath(const std::vector<std::string>& s) {
  StaticRoute route;
  if (s.size() < 4) return route;
  if (!(Is(s[0], "users") ? UserFolderName(s[1]) : FolderName(s[1]))) return route;
  std::vector<std::string> rest(s.begin() + 3, s.end());
  if (!PlainNames(rest)) return route;
  const std::string& name = rest.back();
  if (!ServedFileName(name)) return route;
  if (Is(s[0], "_default") && Is(s[2], "htmlform")) {
    route.area = StaticArea::kLevelForm;
  } else if (Is(s[0], "users") && Is(s[2], "htmlform")) {
    route.area = StaticArea::kUserForm;
    route.user = s[1];
  } else if (Is(s[0], "users") && Is(s[2], "cache")) {
    if (!IsServedCacheFileName(name)) return route;
    route.area = StaticArea::kUserCache;
    route.user = s[1];
  } else {
    return route;
  }
  route.root.assign(s.begin(), s.begin() + 3);
  route.rest = rest;
  return route;
}

const char* ContentTypeForName(const std::string& name) {
  static const struct {
    const char* suffix;
    const char* type;
  } kTypes[] = {
      {".css", "text/css"},     {".gif", "image/gif"},      {".png", "image/png"},
      {".jpg", "image/jpeg"},   {".jpeg", "image/jpeg"},    {".jpe", "image/jpeg"},
      {".ico", "image/x-icon"}, {".js", "text/javascript"}, {".htm", "text/html"},
      {".html", "text/html"},   {".txt", "text/plain"},     {".pdf", "application/pdf"},
  };
  for (const auto& t : kTypes) {
    if (EndsWith(name, t.suffix)) return t.type;
  }
  return "application/octet-stream";
}

bool IsInlineImage(const std::string& name) {
  return EndsWith(name, ".gif") || EndsWith(name, ".png") || EndsWith(name, ".jpg") ||
         EndsWith(name, ".jpeg") || EndsWith(name, ".jpe");
}
