/*
 * Keeps a block, a call count and a gone flag for each thread. The scope installs the block,
 * restores the previous one on exit, and zeroes the count and the flag both times.
 */
#include "platform/client_presence.h"

namespace {

thread_local QN_EXTENSION_CONTROL_BLOCK* tBlock = nullptr;
thread_local unsigned tCalls = 0;
thread_local bool tGone = false;

}  // namespace

CClientPresenceScope::CClientPresenceScope(QN_EXTENSION_CONTROL_BLOCK* ecb) : m_previous(tBlock) {
  tBlock = ecb && QN_HAS_CLIENT_CHECK(ecb) ? ecb : nullptr;
  tCalls = 0;
  tGone = false;
}

CClientPresenceScope::~CClientPresenceScope() {
  tBlock = m_previous;
  tCalls = 0;
  tGone = false;
}

bool ClientGone() {
  if (tGone) return true;
  // Only every 128th call asks the host, for example the 128th and the 256th.
  if (!tBlock || ++tCalls % kClientCheckInterval != 0) return false;
  tGone = tBlock->IsClientConnected(tBlock->ConnID) == 0;
  return tGone;
}
