/*
 * Decides, for each URL attribute the sanitiser meets, whether it stays and in what form. Filter
 * trims the value and refuses control bytes, then reads the scheme. It then checks a scheme-less
 * URL against the own-folder prefix, keeps a clicked http, https or mailto link, or hands a cid:
 * reference, percent-decoded, to the overridable ResolveContentId.
 */
#include "mail/mime/html_link_policy.h"

#include "base/path_utils.h"
#include "mail/mime/own_command_link.h"
#include "platform/sjis.h"
#include "platform/url_decode.h"

namespace {

bool IsSchemeByte(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme in lower case, or "" for a relative URL.
std::string SchemeOf(const std::string& url) {
  size_t i = 0;
  while (i < url.size() && IsSchemeByte(url[i], i == 0)) ++i;
  // No scheme when the first byte is not a letter, when scheme bytes run to the end, or when they
  // stop at anything but ':'; "Mailto:x" gives "mailto", "a/b:c" gives "".
  if (i == 0 || i >= url.size() || url[i] != ':') return std::string();
  std::string scheme = url.substr(0, i);
  for (char& c : scheme) c = sjis::ToLowerAscii(c);
  return scheme;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as it is: "%4" and "%zz" stay unchanged.
    if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
        HexDigitValue(text[i + 2]) >= 0) {
      out += char(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Lower(std::string text) {
  sjis::MakeLower(&text[0], text.size());
  return text;
}

std::string Trimmed(const std::string& url) {
  size_t first = 0, last = url.size();
  while (first < last && static_cast<unsigned char>(url[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(url[last - 1]) <= 0x20) --last;
  return url.substr(first, last - first);
}

// Browsers drop TABs and line ends inside a URL, which would hide a scheme.
bool HasControlBytes(const std::string& url) {
  for (char c : url) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

}  // namespace

CHtmlLinkPolicy::CHtmlLinkPolicy(const CString& ownFolderUrl) {
  if (!ownFolderUrl.IsEmpty()) m_ownPrefix = JoinUrlPath(ownFolderUrl, "").str();
}

bool CHtmlLinkPolicy::IsOwnFile(const std::string& url) const {
  // The URL must be longer than the prefix, so the bare folder itself does not count.
  if (m_ownPrefix.empty() || url.size() <= m_ownPrefix.size()) return false;
  if (url.compare(0, m_ownPrefix.size(), m_ownPrefix) != 0) return false;
  // The rest is lowered so that "%2E" and "%2e" are caught alike; any parent step or backslash,
  // plain or escaped, refuses the URL.
  const std::string rest = Lower(url.substr(m_ownPrefix.size()));
  for (const char* step : {"..", "\\", "%2e", "%5c", "%2f"}) {
    if (rest.find(step) != std::string::npos) return false;
  }
  return true;
}

bool CHtmlLinkPolicy::Filter(const std::string& value, Use use, std::string& out) {
  const std::string url = Trimmed(value);
  if (url.empty() || HasControlBytes(url)) return false;
  const std::string scheme = SchemeOf(url);
  if (scheme.empty()) {
    if (!IsOwnFile(url)) return false;
    out = url;
    return true;
  }
  // What loads with the page would tell the sender that, when and where the
  // mail was read; only the message's own files load.
  if (use == kLink && (scheme == "http" || scheme == "https" || scheme == "mailto")) {
    if (CallsOwnCommand(url)) return false;
    out = url;
    return true;
  }
  // For "cid:a%40b" the id handed on is "a@b"; the four bytes skipped are the scheme and its
  // colon.
  if (scheme == "cid") return ResolveContentId(PercentDecode(url.substr(4)), out);
  return false;
}

// This class resolves no Content-ID, so without an override every cid: URL is dropped.
bool CHtmlLinkPolicy::ResolveContentId(const std::string&, std::string&) {
  return false;
}
