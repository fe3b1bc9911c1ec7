// Rendering one page: a 20 KB template with 200 tags outside blocks and a
// REPEAT block of 100 rows, into memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/common_information.h"
#include "bench/bench_installation.h"
#include "mail/store/mailbox_entry.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// Eight tags are cycled through the 200 lines, so each appears 25 times; two of them wrap a URL
// between an opening tag and a closing <!--%-->.
const char* const kTags[] = {
    "<!--%ProductName%-->",
    "<!--%DefaultURL-->images/mail.png<!--%-->",
    "<!--%MailToAddress%-->",
    "<!--%BgColor_Body%-->",
    "<!--%CommandResult%-->",
    "<!--%Mailbox_Count%-->",
    "<!--%CurrentURL-->default.css<!--%-->",
    "<!--%NewMailCount%-->",
};

// The REPEAT block follows the 200 lines. Whole padding lines are then added until the text
// reaches 20 KB, so it can pass 20480 bytes by less than one line before the closing line is
// appended.
std::string MakeTemplate() {
  std::string text = "<HTML><HEAD><TITLE><!--%ProductName%--></TITLE></HEAD><BODY>\r\n";
  for (int i = 0; i < 200; ++i) {
    text += "<P class=\"line\">Line " + std::to_string(i) + " of the page: ";
    text += kTags[i % 8];
    text += " with some fixed text around the tag to fill the line.</P>\r\n";
  }
  text += "<!--%REPEAT_MAILBOX%-->\r\n";
  text +=
      "<TR bgcolor=\"<!--%BgColor_Repeat%-->\"><TD><!--%Mailbox_SeqNo%--></TD>"
      "<TD><!--%Mailbox_Name%--></TD><TD><!--%Mailbox_Title%--></TD></TR>\r\n";
  text += "<!--%REPEATDONE_MAILBOX%-->\r\n";
  while (text.size() < 20 * 1024) text += "<!-- padding to the size of a real page -->\r\n";
  return text + "<P><!--%AnyMessage%--></P></BODY></HTML>\r\n";
}

void BM_RenderTemplate(benchmark::State& state) {
  BenchInstallation installation("bench.kpx", MakeTemplate());
  CCommonInformation information;
  // These 100 entries give the REPEAT block its 100 rows; only Name is set on each.
  std::vector<CMailboxEntry> mailboxes(100);
  for (size_t i = 0; i < mailboxes.size(); ++i) mailboxes[i].Name = "box" + std::to_string(i);
  CStringPageOutput output;
  // Each round builds and sets up a new page, so that setup is timed along with the render, while
  // the one output buffer is cleared and reused.
  for (auto _ : state) {
    CTemplatePage page;
    page.Initialize();
    page.SetInformation(&information);
    page.SetMailboxList(&mailboxes);
    page.SetAddressText("taro@example.jp");
    output.Clear();
    if (!page.Render("bench.kpx", output)) state.SkipWithError("render failed");
  }
  // The bytes counted are those of the last rendered page, not of the template.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(output.GetText().size()));
}
BENCHMARK(BM_RenderTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
