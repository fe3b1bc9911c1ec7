// One registry read, as the configuration needs it.
#pragma once
#include "platform/registry.h"
#include "platform/types.h"

// Reads the value valueName of key keyPath under root into buffer as a
// NUL-terminated text. FALSE when the key or value is missing or when the
// value with its NUL does not fit in bufferSize bytes: a value cut short would
// name the wrong folder, so it counts as missing.
BOOL ReadRegistryValue(HKEY root, const char* keyPath, const char* valueName, char* buffer,
                       DWORD bufferSize);
