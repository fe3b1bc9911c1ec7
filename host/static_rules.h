// Which request paths are files of the installation that may be served, and
// how. Only the page folders are served, and no template (*.kpx) or
// settings file (*.ini) from any of them:
//   _default/<level>/htmlform/**  to anyone
//   users/<user>/htmlform/**      only when the user gate lets it through
//   users/<user>/cache/**         but no message cache (*.mbc), download
//                                 files (*.dwn) or indexes ($_*$.dat), and
//                                 only when the user gate lets it through
// Nothing else under users/ (session records, settings, mailboxes, address
// books) is ever served.
#pragma once
#include <string>
#include <vector>

enum class StaticArea { kNone, kLevelForm, kUserForm, kUserCache };

struct StaticRoute {
  StaticArea area = StaticArea::kNone;
  std::vector<std::string> root;  // from the installation folder to the served folder
  std::vector<std::string> rest;  // inside the served folder; never empty
  std::string user;               // the owner of a user's folder
};

// The route of a decoded path split at '/' (segments without the leading
// empty one); kNone when the path is not served.
StaticRoute RouteStaticPath(const std::vector<std::string>& segments);

// Content type by file name extension.
const char* ContentTypeForName(const std::string& name);

// gif, jpeg and png are shown in the page; any other cache file is handed
// over as a download in a sandbox.
bool IsInlineImage(const std::string& name);
