/*
 * Decides from a name alone whether a cache file may be served, and renames one that may not. Both
 * functions share the same suffix test, which ignores letter case, and the same index test, so
 * each rename removes a reason the test refuses a name.
 */
#include "base/served_cache_name.h"

#include <strings.h>

#include <cstring>

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

bool IsRefusedExtension(const std::string& name) {
  return EndsWith(name, ".mbc") || EndsWith(name, ".dwn");
}

// "$_*$.dat", the indexes of mailboxes and lists.
bool IsIndexName(const std::string& name) {
  return name.compare(0, 2, "$_") == 0 && EndsWith(name, "$.dat");
}

}  // namespace

bool IsServedCacheFileName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  return !IsRefusedExtension(name) && !IsIndexName(name);
}

std::string ServedCacheFileName(const std::string& name) {
  std::string served = name;
  if (served.empty()) return served;
  // Only the first byte changes, so "$_mail_$.dat" loses its opening "$_" and its extension stays
  // in view.
  if (served[0] == '.' || IsIndexName(served)) served[0] = '_';
  if (IsRefusedExtension(served)) served += '_';
  return served;
}
