// CAttachmentFileWriter: writes a part's decoded body into a file, and puts an
// attachment's file in its place in the user's cache on first use. The entity
// only parses and holds the part; CMimeEntity's DecodeToFile and
// GetAttachmentFile forward here.
#pragma once
#include "mail/mime/folder_location.h"

class CMimeEntity;

class CAttachmentFileWriter {
 public:
  explicit CAttachmentFileWriter(CMimeEntity& entity);

  // The body decoded into the file at path (replaced as a whole when it
  // exists); a file that could not be written leaves any old one.
  void DecodeToFile(const char* path);
  // Where the part's decoded file lies below base (the user's cache): its
  // folder joined with the last component of its attachment file name; with
  // no usable name, the folder itself with a trailing separator. Unless base
  // has no path, a missing file is decoded there first.
  void GetAttachmentFile(const CFolderLocation& base, CFolderLocation& location);

 private:
  bool IsBinHexType();

  CMimeEntity& m_entity;
};
