/*
 * Tests CSessionKey, which Loads a key from session.key in a working folder, Seals text into a
 * value that starts with "v1:" and Opens such a value back to its text. Loaders that race on an
 * empty folder must agree on one 32-byte key file with mode 0600 and leave no other file behind. A
 * sealed value opens only unchanged and only with the key that sealed it. A damaged or missing key
 * file makes Load fail and is left as it was, and a loader that serves its key from memory must
 * pick up any change to the file and refuse a key reached through a symbolic link.
 */
#include "web/session_key.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Eight separate loaders start on an empty folder at once; whichever of them creates the file, all
// of them must end up holding the same key.
TEST(SessionKeyTest, KeyIsMadeOncePrivateAndSharedByEveryLoader) {
  TempFolder work;
  const int kLoaders = 8;
  std::vector<std::unique_ptr<CSessionKey>> keys;
  for (int n = 0; n < kLoaders; ++n) keys.push_back(std::make_unique<CSessionKey>());
  std::vector<std::thread> threads;
  // Results are kept as int, not bool, because the packed elements of std::vector<bool> cannot be
  // written from different threads without a race.
  std::vector<int> loaded(kLoaders, 0);
  for (int n = 0; n < kLoaders; ++n) {
    threads.emplace_back([&, n] { loaded[n] = keys[n]->Load(work.path().c_str()); });
  }
  for (std::thread& t : threads) t.join();

  struct stat st;
  ASSERT_EQ(stat(work.Join("session.key").c_str(), &st), 0);
  // The 0777 mask drops the file-type bits, so only the permission bits are compared.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // Only the key is left: no temporary file of a losing creator.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path()),
                          std::filesystem::directory_iterator()),
            1);
  // The first loader seals and every loader opens, so a loader that had read a different key fails
  // in this loop.
  CString sealed = keys[0]->Seal("secret");
  for (int n = 0; n < kLoaders; ++n) {
    ASSERT_TRUE(loaded[n]) << n;
    CString text;
    EXPECT_TRUE(keys[n]->Open(sealed, text)) << n;
    EXPECT_EQ(text, "secret");
  }
  // A Load of a key that already exists must read it and not replace it; the bytes before and
  // after must match.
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
  // The prefix is checked alone, so the rest of the value can change without breaking this test.
  EXPECT_EQ(sealed.Left(3), "v1:");
  EXPECT_EQ(sealed.FindOneOf(" \"'=;\r\n"), -1);  // a plain ini value
  EXPECT_EQ(sealed.Find("pass"), -1);
  EXPECT_NE(key.Seal("1,2,ab:pass:word"), sealed);  // a fresh nonce every time

  CString text;
  EXPECT_TRUE(key.Open(sealed, text));
  EXPECT_EQ(text, "1,2,ab:pass:word");
  CString altered = sealed;
  // Character 10 lies past the "v1:" prefix, and it is always swapped for a different letter, so
  // the body of the value really changes.
  altered.SetAt(10, altered[10] == 'A' ? 'B' : 'A');
  // Refused forms, in order: empty, a bare prefix, an unknown version, the prefix cut by one
  // character, one character altered, and the last two characters cut off.
  const CString refused[] = {"",
                             "v1:",
                             "v2:" + sealed.Mid(3),
                             sealed.Mid(1),
                             altered,
                             sealed.Left(sealed.GetLength() - 2)};
  for (const CString& bad : refused) {
    // A refused Open must leave the output text untouched.
    text = "unchanged";
    EXPECT_FALSE(key.Open(bad, text)) << bad;
    EXPECT_EQ(text, "unchanged");
  }
  // A key made in another folder is a different key, so it opens nothing sealed here.
  EXPECT_FALSE(other.Open(sealed, text));
}

TEST(SessionKeyTest, DamagedKeyFileIsRefusedAndKept) {
  TempFolder work;
  // Five bytes cannot be a 32-byte key, so Load must fail without making a fresh key over the
  // file.
  WriteFileBytes(work.Join("session.key"), "short");
  CSessionKey key;
  EXPECT_FALSE(key.Load(work.path().c_str()));
  EXPECT_TRUE(key.Seal("x").IsEmpty());
  EXPECT_EQ(ReadFileBytes(work.Join("session.key")), "short");
  // A folder that does not exist also fails, with no file created.
  EXPECT_FALSE(key.Load(work.Join("missing").c_str()));
}

// A key served from memory must be the key the file holds now, however the
// file was changed, and never one reached through a link.
TEST(SessionKeyTest, KeptKeyFollowsItsFile) {
  TempFolder work, spare;
  const std::string file = work.Join("session.key");
  CSessionKey first;
  ASSERT_TRUE(first.Load(work.path().c_str()));
  // Settled, so the key is kept from here on.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const CString sealedFirst = first.Seal("first");
  CSessionKey again;
  ASSERT_TRUE(again.Load(work.path().c_str()));
  CString text;
  ASSERT_TRUE(again.Open(sealedFirst, text));

  // Each change puts a new key of the same size in place.
  const std::string newKey = std::string(32, 'k');
  // how labels the case in failure output, apply makes the change, and loads is the result the
  // next Load must give.
  struct Change {
    const char* how;
    std::function<void()> apply;
    bool loads;
  };
  struct stat kept;
  // kept holds the file's current stat, so the in-place rewrite can restore its access and
  // modification times.
  ASSERT_EQ(stat(file.c_str(), &kept), 0);
  const Change changes[] = {
      {"rewritten in place, old times put back",
       [&] {
         WriteFileBytes(file, newKey);
         // With the size unchanged and the old times put back, only the content differs from the
         // key that was read before.
         const timespec times[2] = {kept.st_atim, kept.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       },
       true},
      {"replaced by rename",
       [&] {
         WriteFileBytes(spare.Join("new"), std::string(32, 'r'));
         // The rename puts a new file with the same size at the same path.
         std::filesystem::rename(spare.Join("new"), file);
       },
       true},
      {"a link to a key",
       [&] {
         WriteFileBytes(spare.Join("linked"), std::string(32, 'l'));
         std::filesystem::remove(file);
         // The link's target holds 32 bytes, which would pass as a key, yet Load must refuse it.
         std::filesystem::create_symlink(spare.Join("linked"), file);
       },
       false},
  };
  for (const Change& change : changes) {
    CSessionKey before;
    // A fresh loader each round reads the key the file holds before this change.
    ASSERT_TRUE(before.Load(work.path().c_str())) << change.how;
    const CString sealedBefore = before.Seal("before");
    change.apply();
    CSessionKey after;
    EXPECT_EQ(after.Load(work.path().c_str()), change.loads) << change.how;
    // Whether or not Load succeeds, the replaced key's sealed value must no longer open.
    EXPECT_FALSE(after.Open(sealedBefore, text)) << change.how;
    if (!change.loads) continue;
    // What the file holds now opens what it seals, in a fresh folder too.
    TempFolder copy;
    // A loader in an empty folder can only read the file's present bytes, so its Open succeeding
    // proves after sealed with those bytes.
    WriteFileBytes(copy.Join("session.key"), ReadFileBytes(file));
    CSessionKey fromCopy;
    ASSERT_TRUE(fromCopy.Load(copy.path().c_str()));
    EXPECT_TRUE(fromCopy.Open(after.Seal("now"), text)) << change.how;
    // Settled again before the next change.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Reload after the pause, then refresh kept, so the next change puts back this file's times.
    ASSERT_TRUE(after.Load(work.path().c_str()));
    ASSERT_EQ(stat(file.c_str(), &kept), 0);
  }
}

}  // namespace
