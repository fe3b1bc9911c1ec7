// Settings whose value does not parse, or names nothing, take their built-in
// default (never a value that would turn a protection off) and are reported:
// one warning line on the server's log (stderr) the first time a file, as it
// now stands on disk, gives that value for that key; an edit of the file
// reports again.
#pragma once
#include <string>
#include <vector>

// Reports a bad value of key in [section] of the ini file at path; fallback
// is the value used instead.
void ReportBadSetting(const char* path, const char* section, const char* key, const char* value,
                      const char* fallback);

// Whether a CBadSettingCollector of this thread takes the reports: what is
// read then is read anew, so that every report reaches it.
bool IsCollectingBadSettings();

// The warning line of a report, without its line end.
std::string BadSettingLine(const char* path, const char* section, const char* key,
                           const char* value, const char* fallback);

// While one lives, the reports of its thread (repeats included) are also
// collected in it, and none is written: an installation check prints them
// itself.
class CBadSettingCollector {
 public:
  CBadSettingCollector();
  ~CBadSettingCollector();
  CBadSettingCollector(const CBadSettingCollector&) = delete;
  CBadSettingCollector& operator=(const CBadSettingCollector&) = delete;

  const std::vector<std::string>& Lines() const { return m_lines; }
  void Add(std::string line);

 private:
  CBadSettingCollector* m_pOuter;
  std::vector<std::string> m_lines;
};
