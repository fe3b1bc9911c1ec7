#include "mail/store/server_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/result_codes.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A store of server 127.0.0.1 in taro's folder, its cache in taro's cache folder.
class ServerCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_user = m_tmp.Join("users/taro");
    ASSERT_EQ(0, system(("mkdir -p '" + m_user + "/cache'").c_str()));
  }
  void SetFolders(const CFolderLocation& user, const CFolderLocation& cache) {
    ASSERT_TRUE(m_store.SetRootFolders(user, "127.0.0.1", TRUE));
    ASSERT_TRUE(m_cache.SetFolders(cache, "127.0.0.1"));
  }
  // The mailbox selected in both trees, as the server store selects it.
  void SelectMailbox(const char* name) {
    CFolderLocation folder;
    ASSERT_EQ(m_cache.PrepareMailbox(name, folder), RESULT_SUCCESS);
    ASSERT_EQ(m_store.OpenMailbox(name), RESULT_SUCCESS);
    m_cache.SelectMailbox(folder);
  }
  TempFolder m_tmp;
  std::string m_user;
  CMailStore m_store;
  CServerCache m_cache{m_store};
};

TEST_F(ServerCacheTest, ServerListAndCacheFiles) {
  SetFolders(CFolderLocation(m_user.c_str(), "../users/taro"),
             CFolderLocation((m_user + "/cache").c_str(), "../users/taro/cache"));
  SelectMailbox("inbox");

  CMimeEntity message;
  message.FeedLine("Message-Id: <m@x>");
  message.FeedLine("");
  message.FinishParse();
  ASSERT_TRUE(m_cache.SaveToCache(message, "UID1"));
  EXPECT_TRUE(fs::exists(m_user + "/127.0.0.1/inbox/UID1.mbc"));
  EXPECT_EQ(message.GetCacheLocation().GetUrl(), "127.0.0.1/inbox/UID1");
  EXPECT_FALSE(m_cache.SaveToCache(message, "../UID1"));

  CMessageList list;
  auto entry = std::make_unique<CMimeEntity>();
  entry->FeedLine("Message-Id: <m@x>");
  entry->FeedLine("");
  entry->FinishParse();
  entry->SetKey("UID1");
  entry->SetReadState(0);
  list.Append(std::move(entry));
  const std::string listFile = m_user + "/cache/127.0.0.1/inbox/$_list_$.dat";
  ASSERT_TRUE(m_cache.SaveServerList(&list));
  ASSERT_TRUE(fs::exists(listFile));

  // Marked read once; a second mark writes nothing (the file stays the same file).
  message.SetKey("UID1");
  m_cache.MarkReadInServerList(message);
  CMessageList marked;
  ASSERT_TRUE(marked.Load(listFile.c_str()));
  EXPECT_EQ(marked.GetAt(0)->GetReadState(), 1);
  struct stat before, after;
  ASSERT_EQ(0, stat(listFile.c_str(), &before));
  m_cache.MarkReadInServerList(message);
  ASSERT_EQ(0, stat(listFile.c_str(), &after));
  EXPECT_EQ(before.st_ino, after.st_ino);
  // POP unique ids are compared exactly.
  m_store.SetKeyMatch(KeyMatch::kExact);
  message.SetKey("uid1");
  ASSERT_TRUE(m_cache.SaveServerList(&list));  // unread again
  m_cache.MarkReadInServerList(message);
  ASSERT_TRUE(marked.Load(listFile.c_str()));
  EXPECT_EQ(marked.GetAt(0)->GetReadState(), 0);

  ASSERT_TRUE(m_cache.SaveServerList(nullptr));
  EXPECT_FALSE(fs::exists(listFile));
}

TEST_F(ServerCacheTest, DeleteServerListRemovesNothingOutsideTheCacheFolder) {
  SetFolders(CFolderLocation(m_user.c_str()), CFolderLocation((m_user + "\\cache").c_str()));
  SelectMailbox("inbox");
  const std::string inbox = m_user + "/cache/127.0.0.1/inbox";
  WriteFileBytes(inbox + "/$_list_$.dat", "x");
  m_cache.DeleteServerList();
  EXPECT_FALSE(fs::exists(inbox + "/$_list_$.dat"));

  // The mailbox's cache folder turned into a link out of the cache folder
  // (whose path also holds "cache"): its list is not the store's to delete.
  const std::string outside = m_tmp.Join("elsewhere/cache/inbox");
  ASSERT_EQ(0, system(("mkdir -p '" + outside + "'").c_str()));
  WriteFileBytes(outside + "/$_list_$.dat", "x");
  fs::remove_all(inbox);
  fs::create_directory_symlink(outside, inbox);
  m_cache.DeleteServerList();
  EXPECT_TRUE(fs::exists(outside + "/$_list_$.dat"));
  CFolderLocation folder;
  EXPECT_EQ(m_cache.PrepareMailbox("inbox", folder), E_NOMAILBOX);
}

// Before any mailbox was selected there is no list to keep, read or delete;
// the store root keeps the list of the mailbox selected last.
TEST_F(ServerCacheTest, TheListBelongsToTheMailboxSelectedLast) {
  SetFolders(CFolderLocation(m_user.c_str()), CFolderLocation((m_user + "/cache").c_str()));
  CMessageList list, loaded;
  list.Append(std::make_unique<CMimeEntity>());
  EXPECT_FALSE(m_cache.SaveServerList(&list));
  EXPECT_FALSE(m_cache.LoadServerList(loaded));
  m_cache.DeleteServerList();

  SelectMailbox("inbox");
  ASSERT_TRUE(m_cache.SaveServerList(&list));
  SelectMailbox("work");
  EXPECT_FALSE(m_cache.LoadServerList(loaded)) << "work has no list yet";
  SelectMailbox("inbox");
  m_cache.SelectRoot();
  EXPECT_EQ(m_cache.GetFolders().current.GetPath(), m_cache.GetFolders().storeRoot.GetPath());
  ASSERT_TRUE(m_cache.LoadServerList(loaded));
  EXPECT_EQ(loaded.GetCount(), 1);
}

}  // namespace
