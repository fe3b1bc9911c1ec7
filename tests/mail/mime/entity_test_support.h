// Helpers for the MIME entity tests: feeding a message, a sink that records
// texts, and a short picture of an entity tree.
#pragma once
#include <string>
#include <vector>

#include "mail/mime/mime_entity.h"
#include "mail/mime/output_filter.h"

namespace mimetest {

// Records every text it is given; characters and bytes are appended as texts too.
class RecordingSink : public COutputFilter {
 public:
  COutputFilter* WriteText(const char* text) override {
    texts.emplace_back(text);
    return this;
  }
  COutputFilter* WriteChar(char c) override {
    texts.emplace_back(1, c);
    return this;
  }
  COutputFilter* WriteBytes(const void* bytes, int count) override {
    texts.emplace_back(static_cast<const char*>(bytes), size_t(count));
    return this;
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& t : texts) all += t;
    return all;
  }
  std::vector<std::string> texts;
};

// The lines of text, cut at CR LF or LF; a last line without an end counts.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t cut = end;
    if (cut > start && text[cut - 1] == '\r') --cut;
    lines.push_back(text.substr(start, cut - start));
    start = end + 1;
  }
  return lines;
}

inline void Feed(CMimeEntity& entity, const std::string& text, bool finish = true) {
  for (const std::string& line : SplitLines(text)) entity.FeedLine(line);
  if (finish) entity.FinishParse();
}

std::string LoadFixture(const std::string& name);

// "type/subtype(body lines)[part, part]" with "+e<n>" for epilogue lines, so
// a test states a whole tree in one string.
inline std::string Shape(CMimeEntity& entity) {
  std::string shape = entity.GetContentType().str() + "/" + entity.GetContentSubtype().str();
  shape += "(" + std::to_string(entity.GetBodyLines().size()) + ")";
  if (entity.GetPartCount() > 0) {
    shape += "[";
    for (int i = 0; i < entity.GetPartCount(); ++i) {
      if (i) shape += ",";
      shape += Shape(*entity.GetPart(i));
    }
    shape += "]";
  }
  if (!entity.GetEpilogueLines().empty()) {
    shape += "+e" + std::to_string(entity.GetEpilogueLines().size());
  }
  return shape;
}

}  // namespace mimetest
