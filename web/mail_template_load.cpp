// CTemplatePage::LoadMessageTemplate: one mail template into the page, for
// the template page of the send extension.
#include <memory>

#include "base/path_utils.h"
#include "mail/mime/mime_entity.h"
#include "platform/confined_path.h"
#include "platform/file.h"
#include "web/template_list.h"
#include "web/template_page.h"
#include "web/template_reader.h"

namespace {

// The name comes from the request: only its last component may name a file,
// so "..\..\x.kmx" is x.kmx of the chosen folder.
bool TemplateFilePath(const CString& folder, const char* fileName, CString& path) {
  const CString name = GetFileNamePart(fileName ? fileName : "");
  if (name.IsEmpty() || name == "." || name == "..") return false;
  path = JoinPath(folder, name);
  return true;
}

}  // namespace

void CTemplatePage::LoadMessageTemplate(int templateType, const char* fileName) {
  m_pMailTemplate.reset();
  CString folder, path;
  if (!GetTemplateFolder(*this, templateType, folder)) return;
  if (!TemplateFilePath(folder, fileName, path)) return;
  FileDescriptor fd;
  if (!OpenFileInside(path, folder, &fd)) return;
  CFile file;
  file.Adopt(&fd);
  auto entity = std::make_unique<CMimeEntity>();
  CTemplateReader reader(file);
  CString line;
  while (reader.ReadLine(line)) entity->FeedLine(line.c_str(), size_t(line.GetLength()));
  entity->FinishParse();
  m_pMailTemplate = std::move(entity);
}
