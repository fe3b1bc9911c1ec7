// A user's folders in a temporary folder and a POP3 client logged in to a
// test server with them, inbox selected.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/result_codes.h"
#include "mail/mime/folder_location.h"
#include "mail/mime/mime_entity.h"
#include "mail/net/pop3_server.h"
#include "mail/store/message_key.h"
#include "mail/store/message_list.h"
#include "platform/socket.h"
#include "tests/support/temp_folder.h"

class Pop3UserFolders {
 public:
  Pop3UserFolders() {
    std::filesystem::create_directories(m_temp.Join("users/alice/cache"));
    // A silent server fails a test quickly instead of holding it.
    net::SetDefaultTimeout(5000);
  }
  ~Pop3UserFolders() { net::SetDefaultTimeout(net::kDefaultTimeoutMs); }

  CFolderLocation Root() const {
    return CFolderLocation(m_temp.Join("users/alice"), "../users/alice");
  }
  CFolderLocation Cache() const {
    return CFolderLocation(m_temp.Join("users/alice/cache"), "../users/alice/cache");
  }
  // users/alice/<server>/<mailbox> and users/alice/cache/<server>/<mailbox>.
  std::string MailFolder(const std::string& mailbox,
                         const std::string& server = "127.0.0.1") const {
    return m_temp.Join("users/alice/" + server + "/" + mailbox);
  }
  std::string CacheFolder(const std::string& mailbox,
                          const std::string& server = "127.0.0.1") const {
    return m_temp.Join("users/alice/cache/" + server + "/" + mailbox);
  }
  bool HasMessageFile(const std::string& mailbox, const std::string& key,
                      const std::string& server = "127.0.0.1") const {
    return std::filesystem::exists(MailFolder(mailbox, server) + "/" + key + ".mbc");
  }
  const TempFolder& temp() const { return m_temp; }

  // Connects, logs in, sets the folders and selects the inbox.
  template <class Client>
  std::unique_ptr<Client> Open(std::unique_ptr<Client> client, const char* user = "alice",
                               const char* password = "secret") {
    EXPECT_EQ(client->Connect(), RESULT_SUCCESS);
    EXPECT_EQ(client->Login(user, password), RESULT_SUCCESS);
    EXPECT_TRUE(client->SetUserFolders(Root(), Cache()));
    EXPECT_EQ(client->OpenMailbox("inbox"), RESULT_SUCCESS);
    return client;
  }
  std::unique_ptr<CPop3Server> OpenPop3(uint16_t port, bool keepOnServer) {
    return Open(std::make_unique<CPop3Server>("127.0.0.1", port, keepOnServer));
  }

 private:
  TempFolder m_temp;
};

// Ends the session as a request does: the QUIT commits the deletions.
inline void EndSession(CMailServer& client) {
  client.EndLogin();
  client.Disconnect();
}

inline std::vector<std::string> KeysOf(const CMessageList* list) {
  std::vector<std::string> keys;
  for (int i = 0; list && i < list->GetCount(); ++i) {
    keys.push_back(GetMessageKey(*list->GetAt(i)).str());
  }
  return keys;
}
