// Peak memory of a large message on its way from the mail server to the
// page: a generated 10 MB message (a Japanese text part and a base64
// attachment) is fed line by line as a POP3 fetch does, saved as its cache
// file and read back as the fetch checks it, then loaded as the first
// OpenMail loads it and rendered with its attachment decoded to a file. Prints the growth of the
// peak resident size (VmHWM) over each step as a ratio to the message size, and checks the decoded
// attachment byte for byte.
//
//   parse_memory_bench [MEGABYTES]     (default 10)
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "base/directory_tree.h"
#include "mail/mime/folder_location.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter.h"
#include "mail/store/message_cache.h"
#include "platform/decimal.h"

namespace {

const char kBoundary[] = "----=_Part_bench_0123456789";
// A Japanese sentence in JIS X 0208, one line of the text part.
const char kJisLine[] =
    "\x1b$B$3$s$K$A$O!\"@$3&!#$3$l$O%F%9%H$G$9!#F|K\\8l$NJ8>O$r=q$-$^$9!#\x1b(B";
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Of(const std::string& data, size_t from, size_t count) {
  std::string out;
  for (size_t i = from; i < from + count; i += 3) {
    unsigned v = unsigned(uint8_t(data[i])) << 16;
    if (i + 1 < from + count) v |= unsigned(uint8_t(data[i + 1])) << 8;
    if (i + 2 < from + count) v |= unsigned(uint8_t(data[i + 2]));
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < from + count ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < from + count ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// The message (about size bytes, 5% text) into path; answers the
// attachment's decoded bytes.
std::string WriteMessage(const std::string& path, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out << "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <taro@example.jp>\r\n"
         "To: hanako@example.jp\r\n"
         "Subject: =?ISO-2022-JP?B?GyRCRTpJVSVVJSElJCVrGyhC?=\r\n"
         "Date: Sat, 1 Jun 2024 10:00:00 +0900\r\n"
         "Message-ID: <bench.large@example.jp>\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\""
      << kBoundary << "\"\r\n\r\n--" << kBoundary
      << "\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\n\r\n";
  size_t written = 0;
  while (written < size / 20) {
    out << kJisLine << "\r\n";
    written += sizeof(kJisLine) + 1;
  }
  out << "\r\n--" << kBoundary
      << "\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
         "Content-Disposition: attachment; filename=\"data.bin\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n";
  std::mt19937 random(7);
  std::string data((size - written) / 78 * 57, '\0');
  for (char& c : data) c = char(random());
  for (size_t i = 0; i < data.size(); i += 57) out << Base64Of(data, i, 57) << "\r\n";
  out << "--" << kBoundary << "--\r\n";
  return data;
}

long PeakRssKb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  int64_t kb = -1;
  while (std::fgets(line, sizeof(line), status)) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) decimal::Parse(line + 6, decimal::Rules(), &kb);
  }
  std::fclose(status);
  return long(kb);
}

// Line by line, as the POP3 client hands the reply to the parser.
void FeedFile(const std::string& path, CMimeEntity& message) {
  FILE* file = std::fopen(path.c_str(), "rb");
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t got;
  while ((got = getline(&line, &capacity, file)) > 0) {
    size_t length = size_t(got);
    if (length && line[length - 1] == '\n') --length;
    if (length && line[length - 1] == '\r') --length;
    message.FeedLine(line, length);
  }
  free(line);
  std::fclose(file);
  message.FinishParse();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? size_t(std::atoi(argv[1])) : 10;
  char pattern[] = "/tmp/parse_memory_XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string messagePath = folder + "/message.eml";
  mkdir((folder + "/inbox").c_str(), 0700);
  size_t messageSize;
  bool same;
  {
    const std::string data = WriteMessage(messagePath, megabytes << 20);
    struct stat status;
    messageSize = stat(messagePath.c_str(), &status) == 0 ? size_t(status.st_size) : 1;
    const CFolderLocation base{CString(folder.c_str())};
    const CFolderLocation inbox{CString("inbox")};
    const long start = PeakRssKb();
    long parsed, saved;
    {
      CMimeEntity message;
      FeedFile(messagePath, message);
      parsed = PeakRssKb();
      // The fetch reads the saved file back before the server may delete
      // the message, while it still holds the parsed one.
      SaveMessageCache(message, base, inbox, "large", 0, "");
      CMimeEntity check;
      LoadMessageCache(check, (folder + "/inbox").c_str(), "large");
      saved = PeakRssKb();
    }
    CMimeEntity message;
    if (!LoadMessageCache(message, (folder + "/inbox").c_str(), "large") ||
        message.GetPartCount() != 2) {
      std::printf("the cache file was not written whole\n");
      return 1;
    }
    COutputFilter page;  // drops what the page would show
    message.RenderHtml(&page, base, 0, 0, false, false);
    const long shown = PeakRssKb();
    CFolderLocation file;
    message.GetPart(1)->GetAttachmentFile(base, file);
    std::string diskPath = file.GetPath().c_str();  // a location's path is '\\' separated
    for (char& c : diskPath) c = c == '\\' ? '/' : c;
    const std::string decoded = ReadAll(diskPath);
    same = decoded == data;
    const double size = double(messageSize);
    std::printf("message %zu bytes\n", messageSize);
    std::printf("growth_parse %.2f x\n", double(parsed - start) * 1024 / size);
    std::printf("growth_save %.2f x\n", double(saved - start) * 1024 / size);
    std::printf("growth_open %.2f x\n", double(shown - start) * 1024 / size);
    std::printf("attachment %s\n", same ? "exact" : "DIFFERS");
  }
  DeleteDirectoryTree(folder.c_str());
  return same ? 0 : 1;
}
