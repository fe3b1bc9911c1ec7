// The message list page: sorting 10,000 messages by their Japanese subjects
// (decoding included), and a list page of 1,000 messages rendered into
// memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/common_information.h"
#include "bench/bench_installation.h"
#include "mail/mime/mime_entity.h"
#include "mail/store/message_list.h"
#include "web/message_list_sort.h"
#include "web/page_output.h"
#include "web/template_page.h"

namespace {

// Subjects of JIS X 0208 kana and kanji in ISO-2022-JP encoded words, most
// of them sharing a long prefix as replies do.
std::string JisSubject(unsigned n) {
  static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Starts in JIS X 0208 mode; the escape appended after the loop returns to ASCII, so the word
  // ends in the state it began in.
  std::string jis = "\x1b$B";
  jis += "$3$s$K$A$O";  // a fixed greeting
  // Six two-byte characters follow the greeting, with rows 0x30 to 0x4F and cells 0x21 to 0x7E
  // taken from n. After each one, n is rescrambled by a multiply-add, so neighbouring subjects
  // differ after the shared prefix.
  for (int k = 0; k < 6; ++k) {
    jis += char(0x30 + (n % 0x20));
    jis += char(0x21 + (n * 7 + unsigned(k)) % 0x5E);
    n = n * 2654435761u + 1;
  }
  jis += "\x1b(B";
  std::string encoded;
  // Each three bytes make four characters, and a short last group is padded with '='. The text is
  // 3 + 10 + 12 + 3 = 28 bytes, so nine full groups and one lone byte give 36 + 2 characters plus
  // '=='.
  for (size_t i = 0; i < jis.size(); i += 3) {
    unsigned v = unsigned(static_cast<unsigned char>(jis[i])) << 16;
    if (i + 1 < jis.size()) v |= unsigned(static_cast<unsigned char>(jis[i + 1])) << 8;
    if (i + 2 < jis.size()) v |= static_cast<unsigned char>(jis[i + 2]);
    encoded += kBase64[(v >> 18) & 63];
    encoded += kBase64[(v >> 12) & 63];
    encoded += i + 1 < jis.size() ? kBase64[(v >> 6) & 63] : '=';
    encoded += i + 2 < jis.size() ? kBase64[v & 63] : '=';
  }
  return "=?ISO-2022-JP?B?" + encoded + "?=";
}

void FillList(CMessageList& list, int count) {
  for (int i = 0; i < count; ++i) {
    // Each message is headers only: the empty line ends the header. Senders repeat every 97
    // messages and days cycle through 1 to 28, so the list holds duplicate keys.
    auto message = std::make_unique<CMimeEntity>();
    message->FeedLine("From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <u" + std::to_string(i % 97) +
                      "@example.jp>");
    message->FeedLine("Subject: " + JisSubject(unsigned(i)));
    message->FeedLine("Date: Fri, " + std::to_string(1 + i % 28) + " Jun 2005 09:05:07 +0900");
    message->FeedLine("Message-Id: <" + std::to_string(i) + "@example.jp>");
    message->FeedLine("");
    message->FinishParse();
    message->SetSequenceNumber(i + 1);
    message->SetSize(1000 + i);
    list.Append(std::move(message));
  }
}

void BM_SortBySubject(benchmark::State& state) {
  CMessageList list;
  FillList(list, int(state.range(0)));
  for (auto _ : state) {
    // Outside the timed region, each message's subject text is emptied so that every timed sort
    // decodes the subjects again.
    state.PauseTiming();
    for (int i = 0; i < list.GetCount(); ++i) list.GetAt(i)->SubjectText().Empty();
    state.ResumeTiming();
    benchmark::DoNotOptimize(SortMessageList(&list, kSortSubject, false));
  }
}
BENCHMARK(BM_SortBySubject)->Arg(10000)->Unit(benchmark::kMillisecond);

const char kListTemplate[] =
    "<HTML><BODY><TABLE>\r\n"
    "<!--%REPEAT_MESSAGE%-->\r\n"
    "<TR bgcolor=\"<!--%BgColor_MailList%-->\"><TD><!--%Display_MailImage%--></TD>"
    "<TD><!--%Display_Priority%--></TD>"
    "<TD><A href=\"qnpull?OpenMail&SeqNo=<!--%RcvMsg_SeqNo%-->&UID=<!--%RcvMsg_UID%-->\">"
    "<!--%RcvMsg_Subject-->(no subject)<!--%--></A></TD><TD><!--%RcvMsg_From%--></TD>"
    "<TD><!--%RcvMsg_Date%--></TD><TD><!--%Display_MailSize-->1<!--%--></TD></TR>\r\n"
    "<!--%REPEATDONE_MESSAGE%-->\r\n"
    "</TABLE></BODY></HTML>\r\n";

// The texts a list shows are kept in the messages after the first page, as
// they are for the cached list of one request.
void BM_RenderMessageListPage(benchmark::State& state) {
  BenchInstallation installation("msg_list.kpx", kListTemplate);
  CCommonInformation information;
  // The list is filled once and shared by every iteration, so texts that the first render stores
  // in the messages are reused by later renders.
  CMessageList list;
  FillList(list, int(state.range(0)));
  CStringPageOutput output;
  for (auto _ : state) {
    CTemplatePage page;
    page.SetInformation(&information);
    page.SetMessageList(&list);
    page.SetSortType(kSortDate);
    page.SetSortReverse(true);
    // Cleared each time, so the reported byte count is that of one page.
    output.Clear();
    page.Render("msg_list.kpx", output);
    benchmark::DoNotOptimize(output.GetText().data());
  }
  state.counters["bytes"] = double(output.GetText().size());
}
BENCHMARK(BM_RenderMessageListPage)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
