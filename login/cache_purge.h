// The cache purge of a logout: every mailbox folder of the store's cache
// loses the cache files (".mbc") of messages older than the user's
// ExpungeDay days, their attachment folders and their entries in the
// folder's server list.
#pragma once
#include "platform/types.h"

class CMailServer;

// days below 0 purges nothing, 0 every cached message. 0 when the store's
// cache folder does not lie inside the user's "cache" folder (nothing is
// touched then), else 1.
int PurgeCache(CMailServer& store, int days);
