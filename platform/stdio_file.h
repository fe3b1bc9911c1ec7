// CStdioFile: a file read and written as text. Lines written end in CR LF
// whatever the text holds; lines read lose their LF and a CR just before it.
#pragma once
#include "platform/cstring.h"
#include "platform/file.h"

class CStdioFile : public CFile {
 public:
  bool Open(const char* path, OpenMode mode,
            fsys::Visibility visibility = fsys::Visibility::kPrivate) override;
  void Close() override;

  // The next line without its line end; false at the end of the file (or on
  // a read failure) when no byte was read.
  bool ReadString(CString& line);
  // Writes the text with every LF that has no CR before it written as CR LF.
  bool WriteString(const char* text);

  int Read(void* buffer, int count) override;
  bool Write(const void* data, int count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

 private:
  static constexpr int kBufferSize = 4096;
  // Hands back the bytes read ahead, so the file position is the caller's.
  bool DropReadAhead();
  int NextByte();

  char m_buffer[kBufferSize];
  int m_filled = 0;
  int m_position = 0;
};

// The text of a file as it is written in text mode: LF without a CR before
// it becomes CR LF.
CString ToCrLf(const char* text);
