// The objects of one request as the handler skeleton hands them to a
// command's own step (9): alice's page, log entry and user context with her
// store open. Her settings must name a mail server that is running.
#pragma once
#include <gtest/gtest.h>

#include "base/common_information.h"
#include "base/request_log.h"
#include "mail/net/mail_server.h"
#include "tests/support/fake_request.h"
#include "web/handler_skeleton.h"
#include "web/template_page.h"
#include "web/user_context.h"

class StepBench {
 public:
  explicit StepBench(const char* password)
      : m_log("alice", &m_information, m_request.context(), "Test", 1),
        m_user(&m_information, "alice"),
        m_step(m_request.context(), m_information, m_log, m_page) {
    m_page.Initialize();
    m_page.SetInformation(&m_information);
    m_page.SetUserName("alice");
    EXPECT_EQ(m_user.ConnectMailStore("alice", "alice", password), 0);
    m_step.SetUserContext(&m_user);
    m_step.SetResult(16);
  }

  CHandlerStep& step() { return m_step; }
  CTemplatePage& page() { return m_page; }
  CUserContext& user() { return m_user; }
  CMailServer* store() { return m_user.GetStore(); }

 private:
  FakeRequest m_request;
  CCommonInformation m_information;
  CRequestLog m_log;
  CTemplatePage m_page;
  CUserContext m_user;
  CHandlerStep m_step;
};
