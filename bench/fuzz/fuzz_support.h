// What the libFuzzer targets share: a private temporary folder for the files
// a parser reads or writes, feeding bytes as lines, and a socket whose peer
// has already sent the bytes and closed. Header-only: each target is one
// program of its own.
#pragma once
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/descriptor_io.h"

namespace fuzz {

// A folder under /tmp made at the first call and removed when the program
// ends; nothing a target writes lands anywhere else.
inline const std::string& TempFolder() {
  static const struct Folder {
    Folder() {
      char pattern[] = "/tmp/qn_fuzz_XXXXXX";
      if (!mkdtemp(pattern)) abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  } folder;
  return folder.path;
}

// Replaces the file with exactly these bytes.
inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) abort();
  if (size && std::fwrite(data, 1, size, file) != size) abort();
  std::fclose(file);
}

// Calls feed(line, length) for each line of the bytes, LF ending a line and a
// CR before it dropped, the bytes after the last LF counting as a line.
template <typename Feed>
void ForEachLine(const uint8_t* data, size_t size, Feed feed) {
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  while (p < end) {
    const char* lf = p;
    while (lf < end && *lf != '\n') ++lf;
    size_t length = size_t(lf - p);
    if (length && p[length - 1] == '\r') --length;
    feed(p, length);
    p = lf + 1;
  }
}

// Each line as a NUL-terminated text (a NUL inside cuts it, as the C-string
// interfaces would).
template <typename Feed>
void ForEachTextLine(const uint8_t* data, size_t size, Feed feed) {
  std::string line;
  ForEachLine(data, size, [&](const char* p, size_t length) {
    line.assign(p, length);
    feed(line.c_str());
  });
}

// One end of a connected socket pair whose other end has sent the bytes and
// shut down its writing side: a reader sees a server's reply and then the end
// of the stream, without any network. Bytes beyond the socket buffer are
// dropped, so keep -max_len below it.
class ReplySocket {
 public:
  ReplySocket(const uint8_t* data, size_t size) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0) abort();
    int buffer = 1 << 20;
    setsockopt(m_fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(m_fds[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    if (size) fdio::WriteAll(m_fds[1], data, size);
    shutdown(m_fds[1], SHUT_WR);
  }
  ~ReplySocket() {
    close(m_fds[0]);
    close(m_fds[1]);
  }
  ReplySocket(const ReplySocket&) = delete;
  ReplySocket& operator=(const ReplySocket&) = delete;
  // The reading end.
  int Get() const { return m_fds[0]; }

 private:
  int m_fds[2];
};

}  // namespace fuzz
