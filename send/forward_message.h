// The message a compose page forwards whole. The page names it by its cache
// location, a path relative to the folder where the store keeps its message
// files (the user's cache folder, or the user's folder for a POP account):
// "<server>\<mailbox>\<id>" ('/' separates too), kept in
// <folder>\<server>\<mailbox>\<id>.mbc.
#pragma once

class CMimeEntity;

// 0 with the message loaded, or 30 (E_OPENMAILFILE). A location that is
// absolute, names a drive, holds a "." or ".." component or a name no store
// makes is refused before anything is opened; so is one that leads out of
// the folder on disk.
int LoadForwardMessage(const char* messageFolder, const char* location, CMimeEntity& message);
