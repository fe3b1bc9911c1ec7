// The cached message a compose page forwards whole. The page names it by its
// cache location, a path relative to the user's cache folder:
// "<server>\<mailbox>\<id>" ('/' separates too), kept in
// <cache>\<server>\<mailbox>\<id>.mbc.
#pragma once

class CMimeEntity;

// 0 with the message loaded, or 30 (E_OPENMAILFILE). A location that is
// absolute, names a drive, holds a "." or ".." component or a name no store
// makes is refused before anything is opened; so is one that leads out of
// the cache folder on disk.
int LoadForwardMessage(const char* cacheFolder, const char* location, CMimeEntity& message);
