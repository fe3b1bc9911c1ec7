#include "host/forwarded_address.h"

#include <arpa/inet.h>

#include <algorithm>

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The address in its usual dotted form, "" when text is not one.
std::string DottedAddress(const std::string& text) {
  in_addr parsed;
  if (inet_pton(AF_INET, Trimmed(text).c_str(), &parsed) != 1) return std::string();
  char out[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &parsed, out, sizeof out);
  return out;
}

// A forwarded client address of either family in its usual form (an IPv4
// address mapped into IPv6 as the dotted address), "" when text is neither.
std::string ClientAddressText(const std::string& text) {
  const std::string dotted = DottedAddress(text);
  if (!dotted.empty()) return dotted;
  in6_addr parsed;
  if (inet_pton(AF_INET6, Trimmed(text).c_str(), &parsed) != 1) return std::string();
  char out[INET6_ADDRSTRLEN] = "";
  if (IN6_IS_ADDR_V4MAPPED(&parsed)) {
    inet_ntop(AF_INET, &parsed.s6_addr[12], out, sizeof out);
  } else {
    inet_ntop(AF_INET6, &parsed, out, sizeof out);
  }
  return out;
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    items.push_back(list.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

}  // namespace

bool TrustedProxies::Parse(const std::string& list) {
  std::vector<std::string> addresses;
  for (const std::string& item : SplitList(list)) {
    const std::string address = DottedAddress(item);
    if (address.empty()) return false;
    addresses.push_back(address);
  }
  m_addresses = std::move(addresses);
  return true;
}

bool TrustedProxies::Contains(const std::string& address) const {
  return std::find(m_addresses.begin(), m_addresses.end(), address) != m_addresses.end();
}

std::string TrustedProxies::ClientOf(const std::string& peer, const std::string& forwardedFor,
                                     const std::string& realIp) const {
  if (!Contains(peer)) return peer;
  if (!forwardedFor.empty()) {
    // Each proxy appends the address it saw: entries to the left of the
    // last trusted hop were written by the client and prove nothing.
    const std::vector<std::string> hops = SplitList(forwardedFor);
    // The proxy's own entry names its client whatever the address family;
    // were an IPv6 entry skipped, the client's own X-Real-IP would count.
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
      const std::string address = ClientAddressText(*hop);
      if (address.empty()) break;
      if (!Contains(address)) return address;
    }
  }
  const std::string real = ClientAddressText(realIp);
  return real.empty() ? peer : real;
}
