#include "web/session_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

TEST(SessionKeyTest, KeyIsMadeOncePrivateAndSharedByEveryLoader) {
  TempFolder work;
  const int kLoaders = 8;
  std::vector<std::unique_ptr<CSessionKey>> keys;
  for (int n = 0; n < kLoaders; ++n) keys.push_back(std::make_unique<CSessionKey>());
  std::vector<std::thread> threads;
  std::vector<int> loaded(kLoaders, 0);
  for (int n = 0; n < kLoaders; ++n) {
    threads.emplace_back([&, n] { loaded[n] = keys[n]->Load(work.path().c_str()); });
  }
  for (std::thread& t : threads) t.join();

  struct stat st;
  ASSERT_EQ(stat(work.Join("session.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // Only the key is left: no temporary file of a losing creator.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path()),
                          std::filesystem::directory_iterator()),
            1);
  CString sealed = keys[0]->Seal("secret");
  for (int n = 0; n < kLoaders; ++n) {
    ASSERT_TRUE(loaded[n]) << n;
    CString text;
    EXPECT_TRUE(keys[n]->Open(sealed, text)) << n;
    EXPECT_EQ(text, "secret");
  }
  std::string before = ReadFileBytes(work.Join("session.key"));
  CSessionKey later;
  EXPECT_TRUE(later.Load(work.path().c_str()));
  EXPECT_EQ(ReadFileBytes(work.Join("session.key")), before);
}

TEST(SessionKeyTest, SealedTextsOpenOnlyUnchangedAndWithTheirKey) {
  TempFolder one, two;
  CSessionKey key, other;
  ASSERT_TRUE(key.Load(one.path().c_str()));
  ASSERT_TRUE(other.Load(two.path().c_str()));

  CString sealed = key.Seal("1,2,ab:pass:word");
  EXPECT_EQ(sealed.Left(3), "v1:");
  EXPECT_EQ(sealed.FindOneOf(" \"'=;\r\n"), -1);  // a plain ini value
  EXPECT_EQ(sealed.Find("pass"), -1);
  EXPECT_NE(key.Seal("1,2,ab:pass:word"), sealed);  // a fresh nonce every time

  CString text;
  EXPECT_TRUE(key.Open(sealed, text));
  EXPECT_EQ(text, "1,2,ab:pass:word");
  CString altered = sealed;
  altered.SetAt(10, altered[10] == 'A' ? 'B' : 'A');
  const CString refused[] = {"",
                             "v1:",
                             "v2:" + sealed.Mid(3),
                             sealed.Mid(1),
                             altered,
                             sealed.Left(sealed.GetLength() - 2)};
  for (const CString& bad : refused) {
    text = "unchanged";
    EXPECT_FALSE(key.Open(bad, text)) << bad;
    EXPECT_EQ(text, "unchanged");
  }
  EXPECT_FALSE(other.Open(sealed, text));
}

TEST(SessionKeyTest, DamagedKeyFileIsRefusedAndKept) {
  TempFolder work;
  WriteFileBytes(work.Join("session.key"), "short");
  CSessionKey key;
  EXPECT_FALSE(key.Load(work.path().c_str()));
  EXPECT_TRUE(key.Seal("x").IsEmpty());
  EXPECT_EQ(ReadFileBytes(work.Join("session.key")), "short");
  EXPECT_FALSE(key.Load(work.Join("missing").c_str()));
}

}  // namespace
