// An installation with users and session records made the way a login makes
// them, for the tests of the session check and of the login commands.
#pragma once
#include <cstdint>
#include <string>

#include "base/common_information.h"
#include "tests/support/test_installation.h"
#include "web/access_profile.h"
#include "web/session_check.h"
#include "web/session_digest.h"
#include "web/session_key.h"

class SessionInstallation {
 public:
  SessionInstallation() { Settings(""); }

  TestInstallation& install() { return m_install; }
  std::string Join(const std::string& relative) const { return m_install.Join(relative); }

  void Settings(const std::string& lines) const {
    m_install.Write("qnshare.ini", "[Settings]\r\n" + lines);
  }
  void AddUser(const std::string& name, const std::string& lines = "") const {
    m_install.Write("users/" + name + "/userinfo.ini", "[Settings]\r\n" + lines);
  }
  std::string AccessFile(const std::string& user) const {
    return m_install.Join("users/" + user + "/access.ini");
  }

  // A record as a login from the client writes it; its digest.
  std::string WriteRecord(const std::string& user, const std::string& password,
                          const std::string& address, const std::string& agent, int64_t loginTime,
                          int64_t accessTime) const {
    CCommonInformation information;
    CSessionKey key;
    if (!key.Load(information.GetWorkingFolder())) return "";
    CAccessProfile record(MakeAccessFilePath(information, user.c_str()));
    record.SetLoginTimeText("2026/01/01 00:00:00");
    record.SetAccessTimeText("2026/01/01 00:00:00");
    record.SetUserName(user.c_str());
    record.SetHostAddress(address.c_str());
    record.SetBrowserName(agent.c_str());
    record.SetAgentKey(key, password.c_str(), loginTime, accessTime, MakeSessionValue());
    if (!record.SaveRecord()) return "";
    CString digest;
    ComputeStoredDigest(record, digest);
    return digest.c_str();
  }

 private:
  TestInstallation m_install;
};
