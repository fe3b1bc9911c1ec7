// CFolderLocation: where a message's decoded parts are kept, as a folder on disk
// ('\' separated) and the same folder as a URL path ('/' separated).
#pragma once
#include "platform/cstring.h"

class CFolderLocation {
 public:
  CFolderLocation() = default;
  // The URL is the path with every '\' turned into '/'.
  explicit CFolderLocation(const CString& path);
  CFolderLocation(const CString& path, const CString& url) : path_(path), url_(url) {}

  const CString& GetPath() const { return path_; }
  const CString& GetUrl() const { return url_; }

  // The location of name inside location (name's '/' become '\' on the path side).
  static CFolderLocation Join(const CFolderLocation& location, const CString& name);
  // A location relative to another one, made absolute.
  static CFolderLocation Append(const CFolderLocation& location, const CFolderLocation& relative);

  bool operator==(const CFolderLocation& o) const { return path_ == o.path_ && url_ == o.url_; }

 private:
  CString path_;
  CString url_;
};
