/*
 * Runs a throwaway nginx as a reverse proxy over the given upstream ports. The constructor makes a
 * temporary folder with logs and temp subfolders. WriteConfig picks a free loopback port and
 * writes a configuration that keeps every path inside that folder. Start launches nginx in the
 * foreground and polls until its port accepts connections. Stop ends the child by pid, and the
 * destructor calls Stop before the folder is removed.
 */
#include "tests/support/nginx_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_folder.h"

namespace {

const char kNginx[] = "/usr/sbin/nginx";

}  // namespace

NginxFixture::NginxFixture() : m_dir(new TempFolder) {
  // nginx is started with -p pointing at this folder; its error log and its body, proxy and other
  // temporary paths all sit in these two subfolders.
  mkdir(m_dir->Join("logs").c_str(), 0700);
  mkdir(m_dir->Join("temp").c_str(), 0700);
}

NginxFixture::~NginxFixture() {
  Stop();
}

// This is static so a test can skip before building a fixture.
bool NginxFixture::IsInstalled() {
  return access(kNginx, X_OK) == 0;
}

std::string NginxFixture::Log() const {
  return ReadFileBytes(m_dir->Join("logs/error.log")) + ReadFileBytes(m_dir->Join("nginx.out"));
}

bool NginxFixture::WriteConfig(const std::vector<uint16_t>& upstreams) {
  // The port comes from a probe listener that is already closed, so it can be taken again before
  // nginx binds it; Start retries for that reason.
  m_port = FreeLoopbackPort();
  if (!m_port) return false;
  const std::string dir = m_dir->path();
  std::string servers;
  // Each upstream becomes one server line of the nodes group; for example, ports 8001 and 8002
  // give two lines.
  for (uint16_t port : upstreams) servers += "    server 127.0.0.1:" + std::to_string(port) + ";\n";
  // Every path nginx writes is inside the folder; the temporary paths too,
  // or it would try the ones compiled in.
  WriteFileBytes(m_dir->Join("nginx.conf"),
                 "daemon off;\n"
                 "worker_processes 1;\n"
                 "pid " +
                     dir +
                     "/nginx.pid;\n"
                     "error_log " +
                     dir +
                     "/logs/error.log info;\n"
                     "events { worker_connections 256; }\n"
                     "http {\n"
                     "  access_log " +
                     dir +
                     "/logs/access.log;\n"
                     "  client_body_temp_path " +
                     dir +
                     "/temp/body;\n"
                     "  proxy_temp_path " +
                     dir +
                     "/temp/proxy;\n"
                     "  fastcgi_temp_path " +
                     dir +
                     "/temp/fastcgi;\n"
                     "  uwsgi_temp_path " +
                     dir +
                     "/temp/uwsgi;\n"
                     "  scgi_temp_path " +
                     dir +
                     "/temp/scgi;\n"
                     "  upstream nodes {\n" +
                     servers +
                     "  }\n"
                     "  server {\n"
                     "    listen 127.0.0.1:" +
                     std::to_string(m_port) +
                     ";\n"
                     "    location / {\n"
                     "      proxy_pass http://nodes;\n"
                     "      proxy_set_header Host $host;\n"
                     "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
                     // A node that fails a request must show it, not hide it.
                     "      proxy_next_upstream off;\n"
                     "    }\n"
                     "  }\n"
                     "}\n");
  return true;
}

bool NginxFixture::Start(const std::vector<uint16_t>& upstreams, std::string* error) {
  // An instance that is already running is kept, and the new upstreams are then ignored.
  if (m_pid > 0) return true;
  // A port taken between the pick and the start makes nginx exit: pick again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!WriteConfig(upstreams)) continue;
    m_pid = SpawnProcess({kNginx, "-p", m_dir->path(), "-c", m_dir->Join("nginx.conf"), "-e",
                          m_dir->Join("logs/error.log")},
                         "", m_dir->Join("nginx.out"));
    // A failed spawn ends the retries at once instead of trying another port.
    if (m_pid <= 0) break;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms for up to 10 seconds, stopping early if nginx exits, for example when its
    // port was taken.
    while (std::chrono::steady_clock::now() < deadline && !HasExited(m_pid)) {
      if (CanConnectLoopback(m_port)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // An exited child needs no stop, so clearing m_pid makes Stop do nothing; otherwise Stop ends
    // a child that was still running at the deadline.
    if (HasExited(m_pid)) m_pid = -1;
    Stop();
  }
  // Reached after three failed attempts or a failed spawn; the message carries both the error log
  // and nginx's captured output.
  if (error) *error = "nginx did not start: " + Log();
  return false;
}

void NginxFixture::Stop() {
  if (m_pid <= 0) return;
  // SIGTERM is nginx's fast shutdown; it waits for its worker.
  StopProcess(m_pid);
  m_pid = -1;
}
