/*
 * Checks how CSendBuffer groups writes into sends: each full 4096-byte block goes out as soon as
 * it fills, and the rest goes out only on Finish. The fixture uses a SOCK_SEQPACKET pair, so each
 * send arrives as one record. Every case also joins the records and compares them with the bytes
 * written.
 */
#include "mail/net/send_buffer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/socket.h"

namespace {

// A socket pair that keeps each send apart, so the blocks can be counted.
class SendBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    // SOCK_SEQPACKET keeps record boundaries; a stream socket could merge sends and hide the block
    // sizes.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
    m_sender.Reset(fds[0]);
    m_peer.Reset(fds[1]);
  }

  // The sends that have arrived, one entry each.
  std::vector<std::string> Received() {
    std::vector<std::string> blocks;
    char block[16384];
    for (;;) {
      // MSG_DONTWAIT ends the loop at the first empty queue instead of blocking.
      ssize_t n = recv(m_peer.Get(), block, sizeof block, MSG_DONTWAIT);
      if (n <= 0) break;
      blocks.emplace_back(block, size_t(n));
    }
    return blocks;
  }

  net::SocketHandle m_sender, m_peer;
};

std::vector<size_t> Sizes(const std::vector<std::string>& blocks) {
  std::vector<size_t> sizes;
  for (const std::string& b : blocks) sizes.push_back(b.size());
  return sizes;
}

std::string Pattern(size_t size, size_t offset) {
  std::string bytes(size, '\0');
  // Letters continue from offset, so passing the count of bytes already sent makes any lost or
  // reordered byte change the joined text.
  for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + (offset + i) % 26);
  return bytes;
}

}  // namespace

TEST_F(SendBufferTest, SendsWholeBlocksAndTheRestOnFinish) {
  // Trace: {1,5000,4000} is 9001 bytes, so two blocks of 4096 leave before Finish and 9001 - 8192
  // = 809 leave on it; {4095,1} fills one block exactly, leaving Finish nothing.
  struct Case {
    std::vector<size_t> writes;
    std::vector<size_t> beforeFinish, onFinish;
  } cases[] = {
      // The message text fills one block exactly; ".\r\n" follows alone.
      {{4096, 3}, {4096}, {3}},
      {{4095, 1}, {4096}, {}},
      {{1, 5000, 4000}, {4096, 4096}, {809}},
      {{10000}, {4096, 4096}, {1808}},
      {{0, 10}, {}, {10}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    // A fresh socket pair per case keeps records of the previous case out of Received.
    SetUp();
    std::string sent;
    CSendBuffer buffer(m_sender.Get());
    for (size_t size : c.writes) {
      const std::string bytes = Pattern(size, sent.size());
      buffer.WriteBytes(bytes.data(), int(size));
      sent += bytes;
    }
    std::vector<std::string> blocks = Received();
    EXPECT_EQ(Sizes(blocks), c.beforeFinish) << c.writes.size() << " writes";
    EXPECT_TRUE(buffer.Finish());
    std::vector<std::string> rest = Received();
    EXPECT_EQ(Sizes(rest), c.onFinish) << c.writes.size() << " writes";
    blocks.insert(blocks.end(), rest.begin(), rest.end());
    std::string joined;
    for (const std::string& b : blocks) joined += b;
    EXPECT_EQ(joined, sent);
  }
}

TEST_F(SendBufferTest, TextsAndCharactersAreBytesToo) {
  CSendBuffer buffer(m_sender.Get());
  buffer.WriteText("HELO");
  buffer.WriteChar(' ');
  buffer.WriteText(nullptr);
  buffer.WriteText("x\r\n");
  // Eight bytes stay below one block, and the null text adds none.
  EXPECT_TRUE(Received().empty());
  EXPECT_TRUE(buffer.Finish());
  EXPECT_EQ(Received(), std::vector<std::string>{"HELO x\r\n"});
}

TEST_F(SendBufferTest, FinishReportsAFailedSendAndNothingFollowsIt) {
  CSendBuffer buffer(m_sender.Get());
  // With the peer closed, the send of the first full block fails before Finish is called.
  m_peer.Reset();
  const std::string block(5000, 'x');
  buffer.WriteBytes(block.data(), int(block.size()));
  buffer.WriteBytes(block.data(), int(block.size()));
  EXPECT_FALSE(buffer.Finish());
  EXPECT_FALSE(buffer.Finish()) << "the failure stays";
}
