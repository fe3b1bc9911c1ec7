// Mail templates: kmx files, plain messages whose first line is an
// "X-Title" header naming the template, kept in three folders: the _system
// level's (type 0), the page level's (1) and the user's (2).
#pragma once
#include <memory>
#include <vector>

#include "platform/cstring.h"
#include "web/template_page.h"

// _default\_system\template, _default\<level>\template or
// users\<user>\template under the installation folder. false for another
// type, without configuration, or for a level or user name that cannot be
// one folder name.
bool GetTemplateFolder(const CTemplatePage& page, int type, CString& folder);

// The folder's templates in listing order, each {file name, title}: regular
// files named *.kmx that are neither hidden nor binary and whose first line
// (cut at 1023 bytes) begins with "X-Title". Null when the folder is not a
// directory.
std::unique_ptr<std::vector<TemplateListEntry>> LoadTemplateList(const char* folder);
