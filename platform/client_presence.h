// Whether the client of the request this thread serves is still connected.
// The module's entry point installs the host's check for the time of the
// request; long loops (rendering parts, repeating template rows, decoding a
// part's lines) ask ClientGone() as they go and stop when it answers true, so
// the work of a request whose client has left ends soon, and so does the
// work in flight when the server stops.
#pragma once
#include "platform/extension_block.h"

// Installs the request's check on this thread; a block without one (an older
// host) or no block at all leaves the client always present.
class CClientPresenceScope {
 public:
  explicit CClientPresenceScope(QN_EXTENSION_CONTROL_BLOCK* ecb);
  ~CClientPresenceScope();
  CClientPresenceScope(const CClientPresenceScope&) = delete;
  CClientPresenceScope& operator=(const CClientPresenceScope&) = delete;

 private:
  QN_EXTENSION_CONTROL_BLOCK* m_previous;
};

// Cheap enough for every row or line: the host is asked once per
// kClientCheckInterval calls, and a gone client stays gone.
constexpr unsigned kClientCheckInterval = 128;
bool ClientGone();
