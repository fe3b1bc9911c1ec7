/*
 * Decides whether a form post is cross-site by comparing the lowercased, trimmed Origin with Host.
 * It falls back to Sec-Fetch-Site when Origin is absent or "null".
 */
#include "host/origin_check.h"

#include <string>

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    // Only ASCII letters are changed, so bytes above 0x7F pass through untouched.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Trimmed(const char* text) {
  std::string s(text);
  size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  // A value of only spaces and tabs becomes empty, and then never equals a real origin or host.
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// host[:port] without the scheme's default port.
std::string WithoutDefaultPort(const std::string& authority, const std::string& scheme) {
  // Other schemes have no default port, so their authority is compared as it is.
  const std::string port = scheme == "https" ? ":443" : scheme == "http" ? ":80" : "";
  if (!port.empty() && authority.size() > port.size() &&
      authority.compare(authority.size() - port.size(), port.size(), port) == 0) {
    return authority.substr(0, authority.size() - port.size());
  }
  return authority;
}

bool SameSite(const std::string& origin, const std::string& host) {
  const size_t sep = origin.find("://");
  if (sep == std::string::npos || host.empty()) return false;
  const std::string scheme = origin.substr(0, sep);
  std::string authority = origin.substr(sep + 3);
  authority = authority.substr(0, authority.find('/'));
  if (authority.empty()) return false;
  return WithoutDefaultPort(authority, scheme) == WithoutDefaultPort(host, scheme);
}

}  // namespace

bool IsCrossSitePost(const char* origin, const char* fetchSite, const char* host) {
  const std::string site = Lower(Trimmed(fetchSite ? fetchSite : ""));
  // Without Origin, a missing or unknown Sec-Fetch-Site lets the post through.
  if (!origin) return site == "cross-site";
  const std::string from = Lower(Trimmed(origin));
  // Our pages carry "Referrer-Policy: no-referrer", under which browsers
  // post their own forms with "Origin: null" too; they tell them apart from
  // an opaque origin's posts by Sec-Fetch-Site.
  if (from == "null") return site != "same-origin";
  return !SameSite(from, Lower(Trimmed(host ? host : "")));
}
