// A sink for filter tests that keeps each kind of call apart, in order.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/mime/output_filter.h"

namespace codectest {

struct Call {
  char kind;  // 'T' text, 'C' character, 'B' bytes
  std::string data;
  bool operator==(const Call& o) const { return kind == o.kind && data == o.data; }
};

class FilterRecorder : public COutputFilter {
 public:
  COutputFilter* WriteText(const char* text) override {
    calls.push_back({'T', text});
    return this;
  }
  COutputFilter* WriteChar(char c) override {
    calls.push_back({'C', std::string(1, c)});
    return this;
  }
  COutputFilter* WriteBytes(const void* bytes, int count) override {
    calls.push_back({'B', std::string(static_cast<const char*>(bytes), size_t(count))});
    return this;
  }
  // Everything received, run together.
  std::string Joined() const {
    std::string all;
    for (const Call& c : calls) all += c.data;
    return all;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Call& c : calls) {
      if (c.kind == 'T') texts.push_back(c.data);
    }
    return texts;
  }
  std::vector<Call> calls;
};

inline std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.kind << ":" << c.data;
}

// Byte strings compared without printing them whole: the sizes and the first
// difference say enough about a large decoded file.
inline ::testing::AssertionResult SameBytes(const std::string& actual,
                                            const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected; first difference at " << i;
}

}  // namespace codectest
