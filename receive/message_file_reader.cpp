/*
 * Feeds a message file line by line through CFileReader into a CMimeEntity, then finishes its
 * parse.
 */
#include "receive/message_file_reader.h"

#include "base/file_reader.h"
#include "mail/mime/mime_entity.h"
#include "platform/file.h"

bool ReadMessageFile(const char* path, CMimeEntity& entity) {
  CFile file;
  if (!file.Open(path, CFile::kRead)) return false;
  CFileReader reader(file);
  CString line;
  while (reader.ReadLine(line, 0)) entity.FeedLine(line.c_str(), size_t(line.GetLength()));
  // This runs even when no line was read.
  entity.FinishParse();
  return true;
}
