/*
 * Tests the connection and folder layer shared by every mail client, using a subclass that adds no
 * protocol of its own. The connection tests run a ScriptedServer on its own thread, which feeds
 * the client replies split across sends, never answers, or sends a line with no end, and they
 * check the client's line reading, time-outs and command sending against it. The fixture shortens
 * the default socket time-out in SetUp and restores it in TearDown. The folder tests check how
 * SetUserFolders and OpenMailbox build a store's folders under a user folder and a cache folder,
 * and which names they refuse.
 */
#include "mail/net/mail_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/result_codes.h"
#include "tests/mail/net/scripted_server.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The connection part of every client, with no protocol of its own.
class CTestServer : public CMailServer {
 public:
  // Login always fails, so only the connection and folder code of CMailServer is exercised.
  CTestServer(const char* host, int port) : CMailServer("pop3", 110, host, port) {}
  int Login(const char*, const char*) override { return E_LOGIN; }
};

// Sockets here wait at most a short while, so a silent server is noticed quickly.
class MailServerConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = net::GetDefaultTimeout();
    // Restored in TearDown; the short default keeps ASilentServerTimesOut well under its
    // three-second bound.
    net::SetDefaultTimeout(300);
  }
  void TearDown() override { net::SetDefaultTimeout(m_saved); }
  int m_saved = 0;
};

TEST_F(MailServerConnectionTest, ReadsRepliesLineByLineWhateverTheirPieces) {
  std::string received;
  ScriptedServer server([&](int fd) {
    // The second reply is cut between its CR and LF, with a pause before the rest, so the reader
    // must join a line across receives; "in\rside" puts a lone CR inside a line.
    SendBytes(fd, "+OK ready\r\n+OK two\r");
    usleep(50 * 1000);
    SendBytes(fd, "\n-ERR in\rside\r\n* ok\nlast line without end");
    // Closing only the sending side ends the client's stream while the server can still read the
    // command the client sends.
    shutdown(fd, SHUT_WR);
    received = ReadUntilClosed(fd, 2000);
  });
  {
    CTestServer client("127.0.0.1", server.Port());
    ASSERT_EQ(client.Connect(), RESULT_SUCCESS);
    CString line;
    // ReadReplyChar fills the line even when its first character differs and then returns false,
    // as the "-ERR" line below shows.
    EXPECT_TRUE(client.ReadReplyChar('+', line));
    EXPECT_EQ(line, "+OK ready");
    EXPECT_TRUE(client.ExpectReplyChar('+'));
    EXPECT_FALSE(client.ReadReplyChar('+', line)) << "read, but refused";
    EXPECT_EQ(line, "-ERR inside") << "carriage returns are dropped wherever they stand";
    // The line sent was "* ok", so the four-character prefix is compared without regard to case.
    EXPECT_TRUE(client.ReadReplyPrefix("* OK", 4, line));
    // The server ends the stream after a line without its line feed: still a line.
    EXPECT_TRUE(client.ReadReplyLine(line));
    EXPECT_EQ(line, "last line without end");
    EXPECT_FALSE(client.ReadReplyLine(line));
    EXPECT_EQ(line, "last line without end") << "a failed read leaves the line";
    EXPECT_EQ(client.GetReader().GetLastStatus(), net::IoStatus::kClosed);

    EXPECT_TRUE(client.SendCommand("USER %s", "taro"));
    // An argument holding CR LF would smuggle a second command, so the whole send is refused; the
    // server therefore receives only the first USER line.
    EXPECT_FALSE(client.SendCommand("USER %s", "taro\r\nDELE 1"));
  }
  // The client left scope first and closed its socket, which ends ReadUntilClosed; Join then makes
  // `received` complete.
  server.Join();
  EXPECT_EQ(received, "USER taro\r\n");
}

TEST_F(MailServerConnectionTest, ASilentServerTimesOut) {
  // The server reads but never answers, and stays open longer than the test's three-second bound.
  ScriptedServer server([](int fd) { ReadUntilClosed(fd, 5000); });
  CTestServer client("127.0.0.1", server.Port());
  ASSERT_EQ(client.Connect(), RESULT_SUCCESS);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.ExpectReplyChar('+'));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(client.GetReader().GetLastStatus(), net::IoStatus::kTimedOut);
  EXPECT_LT(waited, std::chrono::seconds(3));
}

TEST_F(MailServerConnectionTest, AnEndlessLineIsRefusedAndEndsTheReading) {
  ScriptedServer server([](int fd) {
    const std::string chunk(64 * 1024, 'x');
    // Up to 256 chunks of 64 KiB, 16 MiB with no line feed; the loop stops as soon as a send fails
    // after the client closes.
    for (int i = 0; i < 256 && SendBytes(fd, chunk); ++i) {
    }
  });
  CTestServer client("127.0.0.1", server.Port());
  ASSERT_EQ(client.Connect(), RESULT_SUCCESS);
  // With a 256 KiB limit the line overflows after four chunks; the read fails with kFailed and
  // leaves the caller's line as it was.
  client.GetReader().SetMaxLineLength(256 * 1024);
  CString line("before");
  EXPECT_FALSE(client.ReadReplyLine(line));
  EXPECT_EQ(line, "before");
  EXPECT_EQ(client.GetReader().GetLastStatus(), net::IoStatus::kFailed);
  EXPECT_FALSE(client.ReadReplyLine(line)) << "the stream is no longer at a line start";
}

TEST_F(MailServerConnectionTest, ConnectFailuresGiveTheSocketCodes) {
  int freePort;
  {
    // Opening and closing a listener yields a port that nothing listens on afterwards, so the
    // connect is refused.
    LoopbackListener listener;
    freePort = listener.Port();
  }
  CTestServer refused("127.0.0.1", freePort);
  EXPECT_EQ(refused.Connect(), E_SOCKETCONNECT);
  // The .invalid domain never resolves, so there is no address and Connect fails; reading and
  // sending then fail as well.
  CTestServer unknown("no-such-host.invalid", 110);
  EXPECT_EQ(unknown.GetAddress(), "");
  EXPECT_EQ(unknown.Connect(), E_SOCKETCONNECT);
  CString line;
  EXPECT_FALSE(unknown.ReadReplyLine(line));
  EXPECT_FALSE(unknown.SendCommand("QUIT"));
}

// The folders a server store keeps for the user.
class MailServerFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_user = m_tmp.Join("users/taro");
    ASSERT_EQ(0, system(("mkdir -p '" + m_user + "/cache'").c_str()));
  }
  bool SetFolders(CMailServer& server) {
    return server.SetUserFolders(
        CFolderLocation(m_user.c_str(), "../users/taro"),
        CFolderLocation((m_user + "/cache").c_str(), "../users/taro/cache"));
  }
  TempFolder m_tmp;
  std::string m_user;
};

TEST_F(MailServerFoldersTest, MailboxesAreFoldersInTheMailAndTheCacheTree) {
  CTestServer server("127.0.0.1", 110);
  // With no user folders set there is no root to open a mailbox in.
  EXPECT_EQ(server.OpenMailbox("inbox"), E_NOMAILBOX) << "no folders yet";
  ASSERT_TRUE(SetFolders(server));
  EXPECT_EQ(server.GetStoreName(), "127.0.0.1");
  // SetUserFolders names the store after the host and creates its folder in the cache tree.
  EXPECT_TRUE(fs::is_directory(m_user + "/cache/127.0.0.1"));

  ASSERT_EQ(server.OpenMailbox("a/b"), RESULT_SUCCESS);
  EXPECT_TRUE(fs::is_directory(m_user + "/127.0.0.1/a/b"));
  EXPECT_TRUE(fs::is_directory(m_user + "/cache/127.0.0.1/a/b"));
  const CString listPath = server.GetServerCache().GetServerListPath();
  EXPECT_EQ(listPath, (m_user + "/cache\\127.0.0.1\\a\\b\\$_list_$.dat").c_str());
  EXPECT_EQ(server.GetCurrentMailboxLocation().GetUrl(), "127.0.0.1/a/b");

  // An empty name selects the store root itself, while the list path from "a/b" stays in place.
  ASSERT_EQ(server.OpenMailbox(""), RESULT_SUCCESS);
  EXPECT_EQ(server.GetCurrentMailboxName(), "");
  const CStoreFolders& cache = server.GetServerCache().GetFolders();
  EXPECT_EQ(server.GetServerCache().GetServerListPath(), listPath) << "kept";
  EXPECT_EQ(cache.current.GetPath(), cache.storeRoot.GetPath());

  // A name that climbs out of the store is refused, and no folder is made outside it.
  EXPECT_EQ(server.OpenMailbox("../../x"), E_NOMAILBOX);
  EXPECT_FALSE(fs::exists(m_tmp.Join("users/x")));

  // A host given by a name that cannot be looked up names its folder itself;
  // one that would leave the user's folder names none.
  CTestServer named("no-such-host.invalid", 110);
  ASSERT_TRUE(SetFolders(named));
  EXPECT_TRUE(fs::is_directory(m_user + "/no-such-host.invalid"));
  // A host name containing ".." would put the store outside the user's folder, so SetUserFolders
  // refuses it.
  CTestServer hostile("../evil", 110);
  EXPECT_FALSE(SetFolders(hostile));
  EXPECT_FALSE(fs::exists(m_tmp.Join("users/evil")));
}

}  // namespace
