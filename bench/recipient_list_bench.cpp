// The envelope of one send to many recipients: the To, Cc and Bcc texts
// split at commas (repeats dropped) and merged into one list of addresses,
// each once. Run at n and 10n recipients; linear work shows a time ratio
// near 10 (per_recipient stays flat), a search of the list so far for each
// address near 100.
//
//   build/bench/recipient_list_bench --benchmark_repetitions=5 \
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <string>

#include "mail/net/smtp_client.h"
#include "mail/net/smtp_envelope.h"

namespace {

// count distinct addresses as a recipient field writes them, every tenth
// one repeated, as a pasted list has.
std::string RecipientText(int count, int offset) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int n = i % 10 == 9 ? i - 1 : i;
    if (!text.empty()) text += ", ";
    text += "User " + std::to_string(n + offset) + " <user" + std::to_string(n + offset) +
            "@example.jp>";
  }
  return text;
}

void BM_EnvelopeOfManyRecipients(benchmark::State& state) {
  const int count = int(state.range(0));
  SmtpRequest request;
  request.mailAddress = "sender@example.jp";
  // Half in To, the rest in Cc and Bcc, partly the same addresses again.
  request.to = RecipientText(count / 2, 0).c_str();
  request.cc = RecipientText(count / 4, count / 4).c_str();
  request.bcc = RecipientText(count / 4, count / 2).c_str();
  size_t recipients = 0;
  for (auto _ : state) {
    SmtpEnvelope envelope;
    if (BuildEnvelope(request, &envelope) != 0) return state.SkipWithError("envelope refused");
    recipients = envelope.recipients.GetCount();
    benchmark::DoNotOptimize(recipients);
  }
  state.counters["recipients"] = double(recipients);
  state.counters["per_recipient"] =
      benchmark::Counter(double(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EnvelopeOfManyRecipients)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
