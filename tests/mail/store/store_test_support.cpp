/*
 * Parses a message from text by feeding CMimeEntity one line per LF-separated piece, then
 * finishing the parse.
 */
#include "tests/mail/store/store_test_support.h"

namespace storetest {

std::unique_ptr<CMimeEntity> ParseMessage(const std::string& text) {
  auto message = std::make_unique<CMimeEntity>();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A final line without LF is fed too.
    if (end == std::string::npos) end = text.size();
    message->FeedLine(text.substr(start, end - start));
    start = end + 1;
  }
  message->FinishParse();
  return message;
}

}  // namespace storetest
