// libFuzzer target for page templates: any bytes as a template of the
// _system level's form folder (in a private temporary installation), read
// by the template reader and rendered with a small fixed page context: a
// user, a mailbox list, a message list and a multipart message.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/common_information.h"
#include "bench/fuzz/fuzz_support.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/mailbox_entry.h"
#include "mail/store/message_list.h"
#include "platform/registry.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// Splits the text at each '\n' and feeds the pieces without it, so "a\nb" feeds "a" and "b".
// Because the loop runs while start equals the size, text ending in '\n' also feeds a final empty
// line: "a\n" feeds "a" and "". FinishParse follows only after the last line has been fed.
std::unique_ptr<CMimeEntity> Parse(const char* text) {
  auto message = std::make_unique<CMimeEntity>();
  std::string all(text);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    message->FeedLine(all.substr(start, end - start));
    start = end + 1;
  }
  message->FinishParse();
  return message;
}

// A multipart message with a text part and a base64 attachment, whose subject and body carry
// markup characters (<, &, ").
const char kMessage[] =
    "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <taro@example.jp>\n"
    "Subject: <b>hello</b> & \"bye\"\n"
    "Date: Sat, 1 Jun 2024 10:00:00 +0900\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "hello <script>\n"
    "--b\n"
    "Content-Type: application/octet-stream; name=\"a.dat\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "AAAA\n"
    "--b--";

// Built once per process, because the fuzz entry point holds it as a static. The registry file
// variable and the Target value are set, and the form folder is created, all before
// CCommonInformation is constructed.
struct Context {
  Context() {
    const std::string install = fuzz::TempFolder() + "/install";
    setenv(kRegistryFileVariable, (install + "/no-registry.ini").c_str(), 1);
    RegistrySetValue("HKEY_LOCAL_MACHINE\\Software\\Korvalent\\Quorvane", "Target",
                     install.c_str());
    page = install + "/_default/_system/htmlform/page.kpx";
    std::filesystem::create_directories(install + "/_default/_system/htmlform");
    information = std::make_unique<CCommonInformation>();
    // A failed setup aborts the run at once, so no input is fuzzed against a broken installation.
    if (information->GetError() != 0) abort();
    message = Parse(kMessage);
    message->GetPart(1)->SetAttachmentFileName("a.dat");
    // The list holds two messages: a copy of the multipart message and a plain one with only a
    // subject and a body.
    list.Append(Parse(kMessage));
    list.Append(Parse("Subject: second\n\nbody"));
    for (const char* name : {"inbox", "trash"}) {
      CMailboxEntry entry;
      // Each Index is the entry's position in the vector: 0 for inbox, 1 for trash.
      entry.Index = int(mailboxes.size());
      entry.Name = name;
      mailboxes.push_back(entry);
    }
  }
  std::unique_ptr<CCommonInformation> information;
  std::string page;
  std::unique_ptr<CMimeEntity> message;
  CMessageList list;
  std::vector<CMailboxEntry> mailboxes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Context context;
  // Each input overwrites the same page file, which Render then reads back by the name "page.kpx".
  fuzz::WriteFile(context.page, data, size);
  CTemplatePage page;
  page.SetInformation(context.information.get());
  page.SetUserName("taro");
  page.SetMailbox("inbox");
  page.SetMessage(context.message.get());
  page.SetMessageList(&context.list);
  page.SetMailboxList(&context.mailboxes);
  page.SetMessageArgument(0, "<arg>");
  page.SetResultCode(3);
  CStringPageOutput output;
  // The rendered output is never inspected; only a crash or a sanitizer report ends the run.
  page.Render("page.kpx", output);
  return 0;
}
