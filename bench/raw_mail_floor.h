// The floors of the changed-mail benchmark: the least a client can send for
// the same result, over raw sockets, one blocking read per buffer, no
// parsing beyond finding the ends of answers.
//
//   ImapNewUidsFloor   LOGIN, SELECT INBOX, UID FETCH last+1:* UID, LOGOUT:
//                      a refresh that asks only whether new UIDs came
//   Pop3RetrFloor      USER, PASS, RETR 1..count, QUIT: every message's
//                      bytes, one command after the other
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace floor_client {

class Connection {
 public:
  explicit Connection(int port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~Connection() {
    if (m_fd >= 0) close(m_fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  bool Send(const std::string& line) {
    const std::string wire = line + "\r\n";
    return send(m_fd, wire.data(), wire.size(), MSG_NOSIGNAL) == ssize_t(wire.size());
  }
  // Reads until the received bytes end with `end` (the bytes of the answer
  // are kept in m_data, after those kept when `keep`); false when the
  // connection ends first.
  bool ReadUntilEnd(const char* end, bool keep = false) {
    if (!keep) m_data.clear();
    const size_t length = std::strlen(end);
    char buffer[65536];
    for (bool first = true;; first = false) {
      if (!(keep && first) && m_data.size() >= length &&
          m_data.compare(m_data.size() - length, length, end) == 0) {
        return true;
      }
      const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      m_data.append(buffer, size_t(n));
    }
  }
  const std::string& Data() const { return m_data; }

 private:
  int m_fd = -1;
  std::string m_data;
};

// An IMAP answer ends with its tagged line; a tag never starts a literal's
// line here, since the floor's answers hold no literal.
inline bool ImapCommand(Connection& c, const std::string& tag, const std::string& command) {
  if (!c.Send(tag + " " + command)) return false;
  const std::string tagged = tag + " ";
  for (bool keep = false;; keep = true) {
    if (!c.ReadUntilEnd("\r\n", keep)) return false;
    const std::string& data = c.Data();
    // The last line, which ends the answer when it carries the tag.
    const size_t lineEnd = data.size() - 2;
    const size_t previous = data.rfind("\r\n", lineEnd - 1);
    const size_t start = previous == std::string::npos || lineEnd == 0 ? 0 : previous + 2;
    if (data.compare(start, tagged.size(), tagged) == 0) {
      return data.compare(start + tagged.size(), 2, "OK") == 0;
    }
  }
}

// The number of "* n FETCH" lines the new-UID query gave; -1 on failure.
inline int ImapNewUidsFloor(int port, const std::string& user, const std::string& password,
                            long lastUid) {
  Connection c(port);
  if (!c.IsOpen() || !c.ReadUntilEnd("\r\n")) return -1;
  if (!ImapCommand(c, "a", "LOGIN " + user + " " + password)) return -1;
  if (!ImapCommand(c, "b", "SELECT INBOX")) return -1;
  if (!ImapCommand(c, "c", "UID FETCH " + std::to_string(lastUid + 1) + ":* UID")) return -1;
  int fetched = 0;
  for (size_t at = c.Data().find(" FETCH "); at != std::string::npos;
       at = c.Data().find(" FETCH ", at + 1)) {
    ++fetched;
  }
  ImapCommand(c, "d", "LOGOUT");
  return fetched;
}

inline bool Pop3Ok(Connection& c) {
  return c.ReadUntilEnd("\r\n") && c.Data().compare(0, 3, "+OK") == 0;
}

// The bytes of every message read; -1 on failure.
inline long long Pop3RetrFloor(int port, const std::string& user, const std::string& password,
                               int count) {
  Connection c(port);
  if (!c.IsOpen() || !Pop3Ok(c)) return -1;
  if (!c.Send("USER " + user) || !Pop3Ok(c)) return -1;
  if (!c.Send("PASS " + password) || !Pop3Ok(c)) return -1;
  long long bytes = 0;
  for (int n = 1; n <= count; ++n) {
    if (!c.Send("RETR " + std::to_string(n)) || !c.ReadUntilEnd("\r\n.\r\n")) return -1;
    if (c.Data().compare(0, 3, "+OK") != 0) return -1;
    bytes += (long long)c.Data().size();
  }
  c.Send("QUIT");
  Pop3Ok(c);
  return bytes;
}

}  // namespace floor_client
