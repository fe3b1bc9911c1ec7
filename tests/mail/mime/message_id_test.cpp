// Message ids: a new one per message, the ids of a References text, and what
// a reply refers to.
#include "mail/mime/message_id.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Joined(const std::vector<CString>& ids) {
  std::string text;
  for (const CString& id : ids) text += (text.empty() ? "" : " ") + id.str();
  return text;
}

TEST(MessageIdTest, NewIdsAreUniqueAtTheSendersDomain) {
  const struct {
    const char *sender, *localHost, *right;
  } cases[] = {
      {"alice@example.com", "192.0.2.1", "example.com"},
      {"alice", "192.0.2.1", "\\[192\\.0\\.2\\.1\\]"},
      {"alice@bad domain>", "mail.example.org", "mail\\.example\\.org"},
      {"", "", "localhost"},
  };
  std::set<std::string> seen;
  for (const auto& c : cases) {
    for (int i = 0; i < 50; ++i) {
      const std::string id = MakeMessageId(c.sender, c.localHost).str();
      EXPECT_TRUE(std::regex_match(id, std::regex(std::string("<[0-9a-f.]{20,}@") + c.right + ">")))
          << id;
      EXPECT_TRUE(seen.insert(id).second) << id;
    }
  }
}

TEST(MessageIdTest, RepliesReferToTheThread) {
  const struct {
    const char *references, *inReplyTo, *messageId, *thread;
  } cases[] = {
      {"", "", "<p@x>", "<p@x>"},
      {"<a@x>\r\n <b@y>", "<b@y>", "<p@x>", "<a@x> <b@y> <p@x>"},
      // Without References, one In-Reply-To id begins the thread; two say
      // nothing sure.
      {"", "<b@y> (note)", "<p@x>", "<b@y> <p@x>"},
      {"", "<b@y> <c@z>", "<p@x>", "<p@x>"},
      // What is no id is dropped.
      {"<a b@x> <no-at> <ok@x>", "", "", "<ok@x>"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplyReferences(c.references, c.inReplyTo, c.messageId).str(), c.thread)
        << c.references;
  }
  // The form's text: a list, or the one bare id older pages post.
  EXPECT_EQ(Joined(ParseMessageIds("<a@x> <b@y>")), "<a@x> <b@y>");
  EXPECT_EQ(Joined(ParseMessageIds(" abc@example.jp ")), "<abc@example.jp>");
  EXPECT_EQ(Joined(ParseMessageIds("a\r\nb@x")), "");
}

}  // namespace
