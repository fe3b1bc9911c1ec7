#include "web/template_text.h"

#include "platform/file.h"
#include "platform/file_content_cache.h"
#include "platform/file_version.h"
#include "web/template_reader.h"

namespace {

// Sites have tens of templates for each level; a few levels fit.
constexpr size_t kKeptTemplates = 256;

CFileContentCache<CTemplateText>& KeptTemplates() {
  static CFileContentCache<CTemplateText> kept(kKeptTemplates);
  return kept;
}

}  // namespace

CTemplateText::CTemplateText(CFile& file) {
  CTemplateReader reader(file);
  CString line;
  while (reader.ReadLine(line)) m_lines.emplace_back(line);
}

std::shared_ptr<const CTemplateText> LoadTemplateText(const std::string& diskPath, CFile& file) {
  FileVersion version;
  if (!file.GetVersion(version)) return std::make_shared<CTemplateText>(file);
  if (std::shared_ptr<const CTemplateText> kept = KeptTemplates().Find(diskPath, version)) {
    return kept;
  }
  auto text = std::make_shared<const CTemplateText>(file);
  // A write while this read went on gives the file a newer stamp than the
  // settled one kept here, so nothing half-read is served again.
  KeptTemplates().Store(diskPath, version, text);
  return text;
}
