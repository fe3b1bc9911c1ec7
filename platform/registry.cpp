/*
 * Looks up a value first in a process-wide map filled by RegistrySetValue and only then in the
 * registry file through FindProfileString, so an in-process value hides the file's. The map is
 * keyed by the lowercased key path and value name, and one mutex guards it for every reader and
 * writer.
 */
#include "platform/registry.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/profile.h"

namespace {

using ValueName = std::pair<std::string, std::string>;

// Names match ignoring ASCII case, as registry names do.
ValueName Fold(const char* keyPath, const char* valueName) {
  CString k(keyPath), v(valueName);
  k.MakeLower();
  v.MakeLower();
  return {k.str(), v.str()};
}

struct InProcessValues {
  std::mutex lock;
  std::map<ValueName, std::string> values;
};

InProcessValues& Overrides() {
  // A function-local static, built on first use, so a caller during start-up always finds it
  // constructed.
  static InProcessValues overrides;
  return overrides;
}

bool FindOverride(const char* keyPath, const char* valueName, CString& out) {
  InProcessValues& o = Overrides();
  std::lock_guard<std::mutex> hold(o.lock);
  auto it = o.values.find(Fold(keyPath, valueName));
  if (it == o.values.end()) return false;
  out = it->second.c_str();
  return true;
}

const char* RegistryFile() {
  const char* file = std::getenv(kRegistryFileVariable);
  // An unset or empty variable falls back to the default file.
  return file && *file ? file : kDefaultRegistryFile;
}

}  // namespace

bool RegistryGetValue(const char* rootAndKeyPath, const char* valueName, CString& out) {
  if (!rootAndKeyPath || !valueName) return false;
  if (FindOverride(rootAndKeyPath, valueName, out)) return true;
  // Registry values are read whole; the caller's buffer decides what fits.
  return FindProfileString(RegistryFile(), rootAndKeyPath, valueName, out, SIZE_MAX);
}

void RegistrySetValue(const char* rootAndKeyPath, const char* valueName, const char* value) {
  if (!rootAndKeyPath || !valueName) return;
  InProcessValues& o = Overrides();
  std::lock_guard<std::mutex> hold(o.lock);
  // A null value is stored as an empty string, which still counts as set and hides the file's
  // value.
  o.values[Fold(rootAndKeyPath, valueName)] = value ? value : "";
}

void RegistryClearValues() {
  InProcessValues& o = Overrides();
  std::lock_guard<std::mutex> hold(o.lock);
  o.values.clear();
}
