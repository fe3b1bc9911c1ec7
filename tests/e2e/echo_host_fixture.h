// EchoHostTest: qnhttpd over a copy of the installation with the echo
// module, started by each test with the options it needs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/http_harness.h"

namespace e2e {

class EchoHostTest : public ::testing::Test {
 protected:
  void StartServer(const std::vector<std::string>& extra = {}) {
    ASSERT_TRUE(m_server.Start(m_install.Path(), EchoModuleDir(), extra)) << m_server.Log();
  }
  uint16_t Port() const { return m_server.Port(); }

  InstallCopy m_install;
  QnHttpd m_server;
};

}  // namespace e2e
