// Local-server mode: a POP3 server on this machine names each message's file
// (XFLN) and the client reads it, but only inside the configured spool root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "mail/net/local_spool_file.h"
#include "mail/net/pop3_listing.h"
#include "tests/mail/net/pop3_test_support.h"
#include "tests/support/fake_pop3_server.h"

namespace {

using Strings = std::vector<std::string>;

// Builds a message with From, Subject and Message-Id headers, a blank line, then the body lines;
// the Message-Id is the subject with blanks turned to dots, so "from file" gives "<from.file@x>".
std::string Message(const std::string& subject, const Strings& body) {
  std::string id = subject;
  std::replace(id.begin(), id.end(), ' ', '.');
  Strings lines = {"From: sender@example.com", "Subject: " + subject, "Message-Id: <" + id + "@x>",
                   ""};
  lines.insert(lines.end(), body.begin(), body.end());
  return MakeMessageText(lines);
}

// The return value of GetHeaderValue is not checked; the string starts empty.
CString Subject(const CMimeEntity& message) {
  CString subject;
  message.GetHeaderValue("Subject", subject);
  return subject;
}

// Each test gets its own temporary user folders, with a spool directory and an "outside" directory
// beside it, so a path can leave the spool through "..".
class Pop3LocalServer : public ::testing::Test {
 protected:
  // m_spool and m_outside are already set here because they are initialized before the constructor
  // body runs; they must stay declared after m_folders, whose temporary folder they are built
  // from.
  Pop3LocalServer() {
    std::filesystem::create_directories(m_spool);
    std::filesystem::create_directories(m_outside);
  }

  // A client for "localhost" with the spool root set (or none).
  std::unique_ptr<CPop3Server> Open(FakePop3Server& server, const std::string& root) {
    // The third argument is the one OpenPop3 passes as keepOnServer.
    auto client = std::make_unique<CPop3Server>("localhost", server.Port(), TRUE);
    // An empty root is passed as "", which WithoutASpoolRootTheModeIsOff shows leaves local-server
    // mode off.
    client->SetLocalSpoolRoot(root.c_str());
    // Connects, logs in as alice, sets the folders and selects the inbox before handing the client
    // back.
    return m_folders.Open(std::move(client));
  }

  // Joins with "/" only, so a name holding ".." is not normalized here.
  std::string Spool(const std::string& name) const { return m_spool + "/" + name; }

  Pop3UserFolders m_folders;
  const std::string m_spool = m_folders.temp().Join("spool");
  const std::string m_outside = m_folders.temp().Join("outside");
};

// The server names m1 by absolute path and m2 by a quoted name relative to the spool; the client
// must list both without a single RETR and build each message from its file, not from the server's
// copy.
TEST_F(Pop3LocalServer, ReadsTheNamedFilesInsteadOfFetching) {
  // The body of m1 holds a dot-stuffed line, a lone "." and a line after it; the checks on the
  // saved file below expect the stuffing undone and nothing past the lone dot kept.
  WriteFileBytes(Spool("m1"), Message("from file", {"..stuffed", ".", "after the end"}));
  WriteFileBytes(Spool("m2"), Message("second file", {"text"}));
  FakePop3Server::Options options;
  options.xfln = true;
  FakePop3Server server(options);
  // The third argument is the file name the fake server reports for this message.
  server.AddMessage("id1", Message("from server", {"x"}), Spool("m1"));
  server.AddMessage("id2", Message("from server", {"y"}), "\"m2\"");  // quoted, relative
  auto client = Open(server, m_spool);
  ASSERT_TRUE(client->IsLocalServerMode());
  std::unique_ptr<CMessageList> list = client->GetMessageList();
  EXPECT_EQ(KeysOf(list.get()), (Strings{"id1", "id2"}));
  // No RETR while listing shows that both messages came from their files.
  EXPECT_EQ(server.CountCommands("RETR"), 0);

  std::unique_ptr<CMimeEntity> first = client->GetMessage("1", "id1");
  ASSERT_TRUE(first);
  EXPECT_EQ(Subject(*first), "from file");
  // The size is the spool file's byte count, stuffed and trailing lines included.
  EXPECT_EQ(first->GetSize(), int(std::filesystem::file_size(Spool("m1"))));
  // The message is kept in the inbox cache folder as <key>.mbc.
  const std::string saved = ReadFileBytes(m_folders.CacheFolder("inbox") + "/id1.mbc");
  EXPECT_NE(saved.find(".stuffed"), std::string::npos);
  EXPECT_EQ(saved.find("..stuffed"), std::string::npos);
  EXPECT_EQ(saved.find("after the end"), std::string::npos);
}

// Four names for one file outside the root: absolute, relative with "..", a symlink inside the
// spool, and a spool path climbing back out; each must fall back to the network.
TEST_F(Pop3LocalServer, FilesOutsideTheSpoolRootAreNeverRead) {
  WriteFileBytes(m_outside + "/secret", Message("secret", {"do not read"}));
  // The link itself lies inside the spool, so only its target shows that the file is outside.
  std::filesystem::create_symlink(m_outside + "/secret", Spool("link"));
  const Strings names = {m_outside + "/secret", "../outside/secret", "link",
                         m_spool + "/../outside/secret"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // A fresh server, client and folders for each name, so the RETR count starts at zero every
    // time.
    Pop3UserFolders folders;
    FakePop3Server::Options options;
    options.xfln = true;
    FakePop3Server server(options);
    server.AddMessage("id1", Message("from server", {"fetched"}), name);
    auto client = std::make_unique<CPop3Server>("localhost", server.Port(), TRUE);
    client->SetLocalSpoolRoot(m_spool.c_str());
    client = folders.Open(std::move(client));
    std::unique_ptr<CMessageList> list = client->GetMessageList();
    EXPECT_EQ(KeysOf(list.get()), Strings{"id1"});
    // The message came over the network instead.
    EXPECT_EQ(server.CountCommands("RETR"), 1);
    std::unique_ptr<CMimeEntity> message = client->GetMessage("1", "id1");
    ASSERT_TRUE(message);
    // "from server" shows the file outside the root was not read.
    EXPECT_EQ(Subject(*message), "from server");
  }
}

// With an empty root the client must not even send XFLN, and it fetches by RETR.
TEST_F(Pop3LocalServer, WithoutASpoolRootTheModeIsOff) {
  WriteFileBytes(Spool("m1"), Message("from file", {"x"}));
  FakePop3Server::Options options;
  options.xfln = true;
  FakePop3Server server(options);
  server.AddMessage("id1", Message("from server", {"y"}), Spool("m1"));
  auto client = Open(server, "");
  EXPECT_FALSE(client->IsLocalServerMode());
  EXPECT_EQ(KeysOf(client->GetMessageList().get()), Strings{"id1"});
  EXPECT_EQ(server.CountCommands("XFLN"), 0);
  EXPECT_EQ(server.CountCommands("RETR"), 1);
}

TEST_F(Pop3LocalServer, AMissingFileFallsBackToTheNetwork) {
  WriteFileBytes(Spool("m1"), Message("from file", {"x"}));
  FakePop3Server::Options options;
  options.xfln = true;
  FakePop3Server server(options);
  server.AddMessage("id1", Message("from server", {"y"}), Spool("m1"));
  // No file named "gone" is written to the spool.
  server.AddMessage("id2", Message("from server", {"z"}), Spool("gone"));
  auto client = Open(server, m_spool);
  EXPECT_EQ(KeysOf(client->GetMessageList().get()), (Strings{"id1", "id2"}));
  // The first message's file was read and saved; only the second was fetched.
  EXPECT_EQ(server.CountCommands("RETR"), 1);
  // 2 is the message number of id2, its place in the listing.
  EXPECT_EQ(server.Commands().back(), "RETR 2");
}

// The number must be a positive decimal followed by a blank; runs of blanks after it are skipped,
// the rest keeps its inner blanks and may be empty, as "3 " shows.
TEST(Pop3Listing, LinesSplitIntoTheirFields) {
  const struct {
    const char* line;
    bool ok;
    long number;
    const char* rest;
  } listing[] = {
      {"1 abc", true, 1, "abc"}, {"12   spaced id", true, 12, "spaced id"},
      {"noblank", false, 0, ""}, {"0 zero", false, 0, ""},
      {"x 5", false, 0, ""},     {"3 ", true, 3, ""},
  };
  for (const auto& c : listing) {
    SCOPED_TRACE(c.line);
    long number = 0;
    CString rest;
    // On failure the outputs are not checked.
    EXPECT_EQ(bool(SplitListingLine(c.line, number, rest)), c.ok);
    if (c.ok) {
      EXPECT_EQ(number, c.number);
      EXPECT_EQ(rest.str(), c.rest);
    }
  }
  // Leading and repeated blanks are skipped; a quoted file name may hold blanks and loses its
  // quotes; a missing name or an unclosed quote fails.
  const struct {
    const char* text;
    bool ok;
    const char* id;
    const char* file;
  } xfln[] = {
      {"1 id /spool/f", true, "id", "/spool/f"},
      {"  2   id2   \"/spool/a b\"", true, "id2", "/spool/a b"},
      {"3 id", false, "", ""},
      {"4 id \"unclosed", false, "", ""},
  };
  for (const auto& c : xfln) {
    SCOPED_TRACE(c.text);
    CXflnEntry entry;
    EXPECT_EQ(bool(ParseXflnFields(c.text, entry)), c.ok);
    if (c.ok) {
      EXPECT_EQ(entry.Id.str(), c.id);
      EXPECT_EQ(entry.FileName.str(), c.file);
    }
  }
}

}  // namespace
