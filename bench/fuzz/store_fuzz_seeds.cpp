// Writes the seeds of the message cache and list file fuzz runs: each
// message file named on the command line parsed, then saved as a cache file
// and into a list file, plain and scrambled.
//   store_fuzz_seeds CACHE_FOLDER LIST_FOLDER MESSAGE...
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "mail/mime/mime_entity.h"
#include "mail/store/cache_writer.h"
#include "mail/store/message_cache.h"
#include "mail/store/message_list.h"

namespace {

std::unique_ptr<CMimeEntity> ParseFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  auto message = std::make_unique<CMimeEntity>();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    message->FeedLine(line);
  }
  message->FinishParse();
  return message;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s CACHE_FOLDER LIST_FOLDER MESSAGE...\n", argv[0]);
    return 2;
  }
  const std::string listFolder = argv[2];
  for (int mode : {kCacheModePlain, kCacheModeScrambled}) {
    CMessageList list;
    for (int i = 3; i < argc; ++i) {
      auto message = ParseFile(argv[i]);
      const std::string id = "m" + std::to_string(i) + "_" + std::to_string(mode);
      message->SetKey(id.c_str());
      message->SetSize(100 + i);
      SaveMessageCache(*message, CFolderLocation(argv[1]), CFolderLocation(""), id.c_str(), mode,
                       "p");
      list.Append(std::move(message));
    }
    list.Save((listFolder + "/list" + std::to_string(mode) + ".dat").c_str(), mode, "p");
  }
  return 0;
}
