/*
 * Tests of the fdio helpers over a pipe. WriteAll and ReadFull loop over partial transfers and go
 * on after a signal interrupts them, ReadToEnd collects bytes until end of file, and ReadSome
 * makes a single read. Each helper reports -1 or false on a bad descriptor. Pipe owns both ends as
 * FileDescriptor objects, so Reset(-1) on the write end is what gives the reader end of file.
 */
#include "platform/descriptor_io.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/file_descriptor.h"

namespace {

struct Pipe {
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    in.Reset(fds[0]);
    out.Reset(fds[1]);
  }
  FileDescriptor in, out;
};

// Bytes cycle through 23 letters; since 23 divides no power of two, a chunk shifted by a
// power-of-two offset would not compare equal.
std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = char('a' + i % 23);
  return text;
}

// More than a pipe holds: the writer sees short writes, the reader short reads.
TEST(DescriptorIoTest, LargeTransferArrivesWhole) {
  Pipe p;
  const std::string sent = Pattern(1 << 20);
  std::thread writer([&] {
    EXPECT_TRUE(fdio::WriteAll(p.out.Get(), sent.data(), sent.size()));
    // Closing the write end after the last byte lets ReadToEnd on the main thread see end of file
    // and return; without it that call would block forever.
    p.out.Reset(-1);
  });
  std::string head(1000, '\0');
  ASSERT_EQ(fdio::ReadFull(p.in.Get(), &head[0], head.size()), 1000);
  std::string rest;
  EXPECT_TRUE(fdio::ReadToEnd(p.in.Get(), rest));
  writer.join();
  EXPECT_EQ(head + rest, sent);
}

TEST(DescriptorIoTest, ReadFullStopsAtTheEnd) {
  Pipe p;
  ASSERT_TRUE(fdio::WriteAll(p.out.Get(), "abc", 3));
  p.out.Reset(-1);
  char buffer[8] = {};
  EXPECT_EQ(fdio::ReadFull(p.in.Get(), buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer), "abc");
  // Once end of file is reached, a further read returns 0, not -1.
  EXPECT_EQ(fdio::ReadSome(p.in.Get(), buffer, sizeof buffer), 0);
}

TEST(DescriptorIoTest, FailuresAreReported) {
  char buffer[4];
  std::string text;
  EXPECT_EQ(fdio::ReadSome(-1, buffer, sizeof buffer), -1);
  EXPECT_EQ(fdio::ReadFull(-1, buffer, sizeof buffer), -1);
  EXPECT_FALSE(fdio::ReadToEnd(-1, text));
  EXPECT_FALSE(fdio::WriteAll(-1, "x", 1));
  Pipe p;
  EXPECT_FALSE(fdio::WriteAll(p.in.Get(), "x", 1));  // the read end takes no writes
  EXPECT_TRUE(fdio::WriteAll(p.out.Get(), "", 0));
}

void Ignore(int) {}

// A signal that interrupts a blocked read does not end it.
TEST(DescriptorIoTest, InterruptedReadGoesOn) {
  struct sigaction action = {}, previous = {};
  action.sa_handler = Ignore;  // no SA_RESTART: read fails with EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  Pipe p;
  char buffer[4] = {};
  ssize_t got = 0;
  std::thread reader([&] { got = fdio::ReadFull(p.in.Get(), buffer, 3); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  pthread_kill(reader.native_handle(), SIGUSR1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fdio::WriteAll(p.out.Get(), "xyz", 3));
  reader.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(got, 3);
  EXPECT_EQ(std::string(buffer), "xyz");
}

}  // namespace
