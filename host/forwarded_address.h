// The client a request stands for when it comes through a reverse proxy of
// our own: the proxy forwards the client's address in X-Forwarded-For or
// X-Real-IP. Those headers are believed only from a trusted proxy, since any
// client can write them.
#pragma once
#include <string>
#include <vector>

class TrustedProxies {
 public:
  // "ADDR[,ADDR...]", dotted IPv4 addresses, blanks around them allowed;
  // false (and nothing kept) for anything else.
  bool Parse(const std::string& list);
  bool Empty() const { return m_addresses.empty(); }
  bool Contains(const std::string& address) const;

  // The client of a request from peer. For a trusted peer: the right-most
  // address of forwardedFor (every X-Forwarded-For line, joined by ',') that
  // is not itself a trusted proxy, else realIp; each must be an IPv4 or IPv6
  // address (given back in its usual form), or the peer stays the client.
  // Others' headers count for nothing.
  std::string ClientOf(const std::string& peer, const std::string& forwardedFor,
                       const std::string& realIp) const;

 private:
  std::vector<std::string> m_addresses;  // normalised dotted form
};
