// An ini file read for the address books: section Settings, each key with
// its own default. Reading never writes and never creates a folder.
#pragma once
#include "platform/cstring.h"

class CSettingsFile {
 public:
  virtual ~CSettingsFile() = default;

  // Sets the path and the folder, then reads the file. A missing file or key
  // gives the defaults.
  void Open(const char* path);

  const CString& GetPath() const { return m_strPath; }
  const CString& GetFolder() const { return m_strFolder; }

 protected:
  virtual void Read() = 0;

  // At most 259 bytes of a key's text.
  CString ReadText(const char* key, const char* def) const;
  // The decimal number at the start of the key's text: def when the key is
  // missing, 0 when the text does not begin with a number.
  int ReadInt(const char* key, int def) const;

 private:
  CString m_strPath;
  CString m_strFolder;
};
