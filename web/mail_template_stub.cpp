// TEMP stub: stands in for the mail-template loader until it is merged.
#include <memory>

#include "base/common_information.h"
#include "base/path_utils.h"
#include "mail/mime/mime_entity.h"
#include "platform/confined_path.h"
#include "platform/file.h"
#include "web/template_page.h"
#include "web/template_reader.h"

void CTemplatePage::LoadMessageTemplate(int templateType, const char* fileName) {
  // The old template is dropped first, so every early return leaves the page without one.
  m_pMailTemplate.reset();
  // Without information or a file name, nothing is loaded.
  if (!m_pInformation || !fileName) return;
  CString folder;
  // Type 0 selects the system template folder, 1 the form level's folder and 2 the user's folder;
  // any other type loads nothing.
  if (templateType == 0) {
    m_pInformation->MakePath("_default", "_system", "template", nullptr, folder);
  } else if (templateType == 1) {
    m_pInformation->MakePath("_default", GetFormLevel(), "template", nullptr, folder);
  } else if (templateType == 2) {
    m_pInformation->MakePath("users", m_strUserName, "template", nullptr, folder);
  } else {
    return;
  }
  FileDescriptor fd;
  if (!OpenFileInside(JoinPath(folder, fileName), folder, &fd)) return;
  CFile file;
  // The file takes over the opened descriptor.
  file.Adopt(&fd);
  CTemplateReader reader(file);
  auto entity = std::make_unique<CMimeEntity>();
  CString line;
  while (reader.ReadLine(line)) entity->FeedLine(line.c_str(), size_t(line.GetLength()));
  // The template is attached only after its last line has been fed and the parse finished.
  entity->FinishParse();
  m_pMailTemplate = std::move(entity);
}
