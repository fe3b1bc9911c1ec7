// The user's store lock between requests: a reader of a cached message goes
// on beside the user's other readers; a request that writes (a fetch, a
// move, a removal, a read mark) waits until they are done.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"
#include "mail/store/server_cache.h"
#include "tests/receive/receive_fixture.h"
#include "web/store_lock.h"

namespace {

using namespace std::chrono_literals;

class StoreSharingTest : public ReceiveFixture {
 protected:
  void SetUp() override {
    ReceiveFixture::SetUp();
    AddMessage("u1", "first");
    AddMessage("u2", "second");
    ListInbox();
    // u1 is read once and so cached; u2 is not.
    ASSERT_EQ(Post("OpenMail", "Mailbox=inbox&SeqNo=1&UID=u1").body.substr(0, 9), "msg_body|");
  }

  std::string UserFolder() const { return m_site.Join("users/alice"); }

  // The saved list shows the message unread again.
  void MarkUnread(const char* uid) {
    const std::string path = InboxCacheFolder() + "/" + CServerCache::kServerListName;
    CMessageList list;
    ASSERT_TRUE(list.Load(path.c_str()));
    CMimeEntity* entry = list.FindByMessageId(uid);
    ASSERT_TRUE(entry);
    entry->SetReadState(0);
    ASSERT_TRUE(list.Save(path.c_str(), 0, ""));
  }
};

TEST_F(StoreSharingTest, ReadersOfCachedMessagesGoOnAndWritersWait) {
  const struct {
    const char* name;
    const char* command;
    const char* form;
    bool unread;         // the message is shown unread in the saved list
    bool writeLockHeld;  // besides the shared store lock, as a reader marking a message
    bool proceeds;
    const char* page;  // the beginning of the page once it is done, with no error code
  } cases[] = {
      {"read mark", "OpenMail", "Mailbox=inbox&SeqNo=1&UID=u1", true, true, false, "msg_body||"},
      {"read already", "OpenMail", "Mailbox=inbox&SeqNo=1&UID=u1", false, true, true, "msg_body||"},
      {"cached", "OpenMail", "Mailbox=inbox&SeqNo=1&UID=u1", false, false, true,
       "msg_body||inbox|0|u1"},
      {"cached head", "DisplayMail", "Mailbox=inbox&SeqNo=1&UID=u1", false, false, true,
       "msg_head||"},
      {"fetch", "OpenMail", "Mailbox=inbox&SeqNo=2&UID=u2", false, false, false,
       "msg_body||inbox|0|u2"},
      {"no uid", "DisplayMail", "Mailbox=inbox&SeqNo=1", false, false, false, "msg_head||"},
      {"copy", "CopyMail", "SrcMailbox=inbox&DstMailbox=keep&SeqNo=1&UID=u1", false, false, false,
       "confirm|"},
      {"move", "MoveMail", "SrcMailbox=inbox&DstMailbox=trash&SeqNo=1&UID=u1", false, false, false,
       "confirm|"},
      {"removal", "RemoveMail", "Mailbox=inbox&SeqNo=1&UID=u2", false, false, false, "confirm|"},
  };
  for (const auto& c : cases) {
    if (c.unread) MarkUnread("u1");
    auto reader = std::make_unique<CStoreLock>(UserFolder().c_str(), CFileLock::Mode::kShared);
    ASSERT_TRUE(reader->IsLocked());
    std::unique_ptr<CStoreWriteLock> marking;
    if (c.writeLockHeld) marking = std::make_unique<CStoreWriteLock>(UserFolder().c_str());
    std::future<Reply> reply =
        std::async(std::launch::async, [&] { return Post(c.command, c.form); });
    // A request that waits must not have finished in this time; one that
    // goes on finishes well within the other.
    const bool done = reply.wait_for(c.proceeds ? 20s : 300ms) == std::future_status::ready;
    EXPECT_EQ(done, c.proceeds) << c.name;
    marking.reset();
    reader.reset();
    const std::string page = reply.get().body;
    EXPECT_EQ(page.substr(0, std::string(c.page).size()), c.page) << c.name << ": " << page;
    EXPECT_EQ(page.find("|code"), std::string::npos) << c.name << ": " << page;
  }
}

}  // namespace
