// A private nginx in front of several HTTP servers on 127.0.0.1: its
// configuration, pid file and logs live in a temporary folder, it runs in the
// foreground (daemon off) on a free high port, and the test stops it by the
// pid it started. Requests go round-robin to the upstream servers, with the
// Host header and X-Forwarded-For passed on.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TempFolder;

class NginxFixture {
 public:
  NginxFixture();
  ~NginxFixture();  // stops the server and removes its folder
  NginxFixture(const NginxFixture&) = delete;
  NginxFixture& operator=(const NginxFixture&) = delete;

  static bool IsInstalled();

  // Starts nginx in front of the upstream ports; false (with the reason in
  // error) when it does not come up.
  bool Start(const std::vector<uint16_t>& upstreams, std::string* error = nullptr);
  void Stop();
  uint16_t Port() const { return m_port; }
  // The error log, for failure messages.
  std::string Log() const;

 private:
  bool WriteConfig(const std::vector<uint16_t>& upstreams);

  std::unique_ptr<TempFolder> m_dir;
  uint16_t m_port = 0;
  pid_t m_pid = -1;
};
