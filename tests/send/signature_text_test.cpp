// The signature appended to a body: lines of a text file of the user's own
// folder, and nothing at all for an entry that would reach beyond it or name
// a file the system keeps there.
#include "send/signature_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/common_information.h"
#include "base/user_profile.h"
#include "tests/support/test_installation.h"

namespace {

TEST(SignatureTextTest, AppendsOnlyTextFilesOfTheUsersFolder) {
  TestInstallation site;
  site.Write("qnshare.ini", "[Settings]\r\n");
  site.Write("users/alice/sig/two.txt", "Taro Yamada\r\nExample Inc.\r\n");
  site.Write("users/alice/cr.txt", "a\rb");
  site.Write("users/alice/eof.txt", "a\r\n\x1a");
  site.Write("users/alice/bin.dat", std::string("\x01\x02\x03\x00\x04", 5));
  site.Write("users/bob/sig.txt", "bob\r\n");
  std::filesystem::create_symlink("../bob/sig.txt", site.Join("users/alice/link.txt"));
  // Files of the system's own in alice's folder: never a signature.
  site.Write("users/alice/access.ini", "[Access]\r\nLoginTime=2026/06/01\r\nAgentKey=v1:key\r\n");
  site.Write("users/alice/mailbox.ini", "[Mailbox]\r\ninbox=Inbox\r\n");
  site.Write("users/alice/addrbook/friends.adb", "friends\r\n");
  site.Write("users/alice/addrbook/notes.txt", "book notes\r\n");
  site.Write("users/alice/cache/127.0.0.1/inbox/m1/attach.txt", "cached mail\r\n");
  site.Write("users/alice/cache/127.0.0.1/inbox/m1.mbc", "cached message\r\n");
  site.Write("users/alice/127.0.0.1/inbox/m2.mbc", "stored message\r\n");
  site.Write("users/alice/template/note.txt", "template\r\n");
  site.Write("users/alice/plain", "no extension\r\n");
  std::filesystem::create_symlink("cache/127.0.0.1/inbox/m1/attach.txt",
                                  site.Join("users/alice/cached.txt"));
  const std::string entries[] = {
      "sig\\two.txt",
      "cr.txt",
      "eof.txt",
      "bin.dat",
      "",
      "..\\bob\\sig.txt",
      site.Join("users/bob/sig.txt"),
      "C:sig\\two.txt",
      "link.txt",
      "missing.txt",
      "SIG/TWO.TXT",
      "access.ini",
      "userinfo.ini",
      "mailbox.ini",
      "addrbook\\friends.adb",
      "addrbook\\notes.txt",
      "cache\\127.0.0.1\\inbox\\m1\\attach.txt",
      "CACHE\\127.0.0.1\\inbox\\m1\\attach.txt",
      "cache\\127.0.0.1\\inbox\\m1.mbc",
      "127.0.0.1\\inbox\\m2.mbc",
      "template\\note.txt",
      "plain",
      "cached.txt",
  };
  std::string ini = "[Settings]\r\nSignature=" + std::to_string(std::size(entries)) + "\r\n";
  for (size_t i = 0; i < std::size(entries); ++i) {
    ini += "Signature" + std::to_string(i) + "=" + entries[i] + "\r\n";
  }
  site.Write("users/alice/userinfo.ini", ini);
  CCommonInformation information;
  CUserProfile settings(site.Join("users/alice/userinfo.ini").c_str());

  const std::string two = "Taro Yamada\nExample Inc.\n";
  const struct {
    int index;
    const char* text;
    std::string expected;
  } cases[] = {
      {0, "Dear Bob", "Dear Bob\n" + two},
      {0, "", two},  // the signature starts an empty body
      {1, "", "a\nb\n"},
      {2, "", "a\n"},       // the Ctrl-Z at the end is no text
      {3, "Body", "Body"},  // binary
      {4, "Body", "Body"},  // empty entry
      {5, "Body", "Body"},  // climbs out
      {6, "Body", "Body"},  // absolute
      {7, "Body", "Body"},  // a drive
      {8, "Body", "Body"},  // a link leading out
      {9, "Body", "Body"},
      {10, "", two},  // letter case is not significant, as on the original file system
      {11, "Body", "Body"},
      {-1, "Body", "Body"},
  };
  for (const auto& c : cases) {
    CString text(c.text);
    AppendSignature(information, "alice", settings, c.index, text);
    EXPECT_EQ(std::string(text.c_str()), c.expected) << c.index;
  }
  // Only text files that the system does not write, however named.
  for (size_t index = 12; index < std::size(entries); ++index) {
    CString text("Body");
    AppendSignature(information, "alice", settings, int(index), text);
    EXPECT_EQ(std::string(text.c_str()), "Body") << entries[index];
  }
}

}  // namespace
