// CFolderLocation: where a message's decoded parts are kept, as a folder on disk
// ('\' separated) and the same folder as a URL path ('/' separated).
#pragma once
#include "platform/cstring.h"

class CFolderLocation {
 public:
  CFolderLocation() = default;
  // The URL is the path with every '\' turned into '/'.
  explicit CFolderLocation(const CString& path);
  CFolderLocation(const CString& path, const CString& url) : m_path(path), m_url(url) {}

  const CString& GetPath() const { return m_path; }
  const CString& GetUrl() const { return m_url; }

  // The location of name inside location (name's '/' become '\' on the path side).
  static CFolderLocation Join(const CFolderLocation& location, const CString& name);
  // A location relative to another one, made absolute.
  static CFolderLocation Append(const CFolderLocation& location, const CFolderLocation& relative);

  bool operator==(const CFolderLocation& o) const { return m_path == o.m_path && m_url == o.m_url; }

 private:
  CString m_path;
  CString m_url;
};
