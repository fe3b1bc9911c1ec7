// A page context over a fresh installation folder, rendering into memory.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "base/common_information.h"
#include "mail/mime/mime_entity.h"
#include "platform/registry.h"
#include "tests/support/test_installation.h"
#include "web/page_output.h"
#include "web/template_page.h"

class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv(kRegistryFileVariable, m_install.Join("no-registry.ini").c_str(), 1);
    m_information = std::make_unique<CCommonInformation>();
    ASSERT_EQ(m_information->GetError(), 0);
    m_page.SetInformation(m_information.get());
  }
  void TearDown() override { unsetenv(kRegistryFileVariable); }

  // A file of a level's form folder.
  void Form(const std::string& level, const std::string& name, const std::string& bytes) {
    m_install.Write("_default/" + level + "/htmlform/" + name, bytes);
  }
  // Renders a template of the _system level's form folder.
  std::string RenderText(const std::string& bytes) {
    Form("_system", "page.kpx", bytes);
    CStringPageOutput output;
    EXPECT_TRUE(m_page.Render("page.kpx", output));
    return output.GetText();
  }
  std::string Expand(const char* line) {
    CStringPageOutput output;
    m_page.ExpandLine(line, output);
    return output.GetText();
  }

  TestInstallation m_install;
  std::unique_ptr<CCommonInformation> m_information;
  CTemplatePage m_page;
};

// A message parsed from its text (lines separated by "\n").
inline std::unique_ptr<CMimeEntity> ParseMessage(const std::string& text) {
  auto message = std::make_unique<CMimeEntity>();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    message->FeedLine(text.substr(start, end - start));
    start = end + 1;
  }
  message->FinishParse();
  return message;
}

// A multipart message: an inline text part, an attachment and an embedded
// message.
inline std::unique_ptr<CMimeEntity> ParseMultipart(const std::string& extraHeaders = "") {
  auto message = ParseMessage(extraHeaders +
                              "Content-Type: multipart/mixed; boundary=\"b\"\n"
                              "\n"
                              "--b\n"
                              "Content-Type: text/plain\n"
                              "\n"
                              "hello\n"
                              "--b\n"
                              "Content-Type: application/octet-stream\n"
                              "Content-Transfer-Encoding: base64\n"
                              "\n"
                              "AAAA\n"
                              "--b\n"
                              "Content-Type: message/rfc822\n"
                              "\n"
                              "Subject: inner\n"
                              "\n"
                              "inner body\n"
                              "--b--");
  message->GetPart(1)->SetAttachmentFileName("a.dat");
  return message;
}
