#include "base/bad_setting.h"

#include <unistd.h>

#include <map>
#include <mutex>

#include "base/log_line_pattern.h"
#include "platform/cp932.h"
#include "platform/file_system.h"

namespace {

thread_local CBadSettingCollector* tCollector = nullptr;

// What a file looked like when one of its values was reported.
struct Reported {
  int64_t size = -1;
  time_t modified = 0;
};

std::mutex gReportedLock;
// By file, section, key and value: a key reported once stays quiet until its
// file changes.
std::map<std::string, Reported>& ReportedValues() {
  static std::map<std::string, Reported> reported;
  return reported;
}

// Control bytes would let a value forge lines of the log.
std::string Printable(const char* text) {
  std::string out;
  AppendBlanked(out, text ? text : "");
  return out;
}

bool FirstReportOfThisFile(const std::string& id, const Reported& now) {
  std::lock_guard<std::mutex> hold(gReportedLock);
  Reported& seen = ReportedValues()[id];
  if (seen.size == now.size && seen.modified == now.modified) return false;
  seen = now;
  return true;
}

}  // namespace

std::string BadSettingLine(const char* path, const char* section, const char* key,
                           const char* value, const char* fallback) {
  // The log is read in a UTF-8 terminal; settings are Shift_JIS.
  return "qnhttpd: warning: " + cp932::ToUtf8(Printable(path)) + " [" +
         cp932::ToUtf8(Printable(section)) + "] " + cp932::ToUtf8(Printable(key)) + "=" +
         cp932::ToUtf8(Printable(value)) + ": not a valid value; the default \"" +
         cp932::ToUtf8(Printable(fallback)) + "\" is used";
}

void ReportBadSetting(const char* path, const char* section, const char* key, const char* value,
                      const char* fallback) {
  std::string line = BadSettingLine(path, section, key, value, fallback);
  if (tCollector) {
    tCollector->Add(std::move(line));
    return;
  }
  Reported now;
  if (!fsys::GetFileStatus(path, &now.size, &now.modified)) now = Reported{-2, 0};
  const std::string id =
      Printable(path) + '\n' + Printable(section) + '\n' + Printable(key) + '\n' + Printable(value);
  if (!FirstReportOfThisFile(id, now)) return;
  line += '\n';
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

bool IsCollectingBadSettings() {
  return tCollector != nullptr;
}

CBadSettingCollector::CBadSettingCollector() : m_pOuter(tCollector) {
  tCollector = this;
}

CBadSettingCollector::~CBadSettingCollector() {
  tCollector = m_pOuter;
}

void CBadSettingCollector::Add(std::string line) {
  m_lines.push_back(std::move(line));
}
