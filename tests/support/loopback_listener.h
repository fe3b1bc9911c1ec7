// A TCP listener on 127.0.0.1 at a free port, so socket tests talk only to a
// peer they started themselves.
#pragma once
#include <cstdint>
#include <string>

class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog = 16);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool IsListening() const { return m_fd >= 0; }
  uint16_t Port() const { return m_port; }  // host order
  // Receive buffer of the connections accepted later, so that a sender's
  // bytes stay queued on its side until they are read.
  void LimitReceiveBuffer(int bytes);
  // One connection that arrives within the time-out, or -1.
  int Accept(int timeoutMs = 5000);
  // Stops listening; the port is then closed.
  void Close();

 private:
  int m_fd = -1;
  uint16_t m_port = 0;
};

// A port of 127.0.0.1 nobody listens on right now (the kernel's pick), or 0.
uint16_t FreeLoopbackPort();
// True when something accepts connections on that port of 127.0.0.1.
bool CanConnectLoopback(uint16_t port);

// Bytes the peer sends until it ends the stream; stops early after timeoutMs of silence.
std::string ReadUntilClosed(int fd, int timeoutMs = 5000);
// The peer port (host order) of a connected socket, or 0.
uint16_t PeerPort(int fd);
// All of text; false when the peer is gone.
bool SendText(int fd, const std::string& text);
// One line without CR LF, taken from pending and then from the socket; false
// when the peer is gone or silent for idleMs.
bool ReadCommandLine(int fd, std::string& pending, std::string& line, int idleMs = 5000);
