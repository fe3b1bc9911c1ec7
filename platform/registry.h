// The registry stand-in: values under a root key and key path are read from an
// ini file (named by QUORVANE_REGISTRY, default /etc/quorvane/registry.ini)
// whose section is "<root>\<key path>" and whose key is the value name. The
// host may set values in-process (its --install option) before it loads the
// modules; such values take precedence over the file.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

// A root key is named as the sections of the registry file begin.
typedef const char* HKEY;
inline constexpr HKEY HKEY_LOCAL_MACHINE = "HKEY_LOCAL_MACHINE";
inline constexpr HKEY HKEY_CURRENT_USER = "HKEY_CURRENT_USER";

// Environment variable naming the registry file, and its default.
inline constexpr const char* kRegistryFileVariable = "QUORVANE_REGISTRY";
inline constexpr const char* kDefaultRegistryFile = "/etc/quorvane/registry.ini";

// The value of valueName under rootAndKeyPath (for example
// "HKEY_LOCAL_MACHINE\Software\Korvalent\Quorvane"); names match ignoring
// ASCII case. False when the value is set nowhere.
bool RegistryGetValue(const char* rootAndKeyPath, const char* valueName, CString& out);

// Sets a value for this process only. Thread-safe; meant for start-up.
void RegistrySetValue(const char* rootAndKeyPath, const char* valueName, const char* value);

// Forgets every in-process value (tests).
void RegistryClearValues();
