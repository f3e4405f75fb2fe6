// Classification of one page and of a 1 MiB reply into the five lists with
// in-memory controls, by RegexObject (PCRE2) and, as the peer a naive
// implementation would use, by std::regex with the same five patterns.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "controls/memory_controls.h"
#include "scan/classify_reply.h"
#include "textutil/codepage.h"

namespace vostrel::bench {
namespace {

// Appends one digit per draw; random() % 10 gives 0..9, so draws 23 and 41 give "31".
std::string Digits(std::mt19937& random, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
  return digits;
}

// A JSON reply of ten numbers with their terms, about 1 kB in code page 936.
Text Page(std::mt19937& random) {
  // Built in UTF-8 and converted once at the end, so the benchmark times the code page 936 bytes,
  // not the source form.
  std::string json = R"({"code":"0","msg":"查询成功","data":{"total":"2680","list":[)";
  for (int i = 0; i < 10; ++i) {
    // Each number is "1" and ten random digits, eleven in all; the fee is 0..499 and the rule's
    // figure 0..199.
    json += R"({"number":"1)" + Digits(random, 10) + R"(","fee":")" +
            std::to_string(random() % 500) + R"(","rule":"月承诺消费)" +
            std::to_string(random() % 200) +
            R"(元","prestore":"0","level":"普通号码","city":"深圳"})";
    // A comma follows the first nine items and the closing brackets follow the tenth, so the page
    // stays valid JSON.
    json += i < 9 ? "," : "]}}";
  }
  return Utf8ToAnsi(json);
}

// Pages, Chinese prose, long digit runs and stray figures: 1 MiB or a little more.
Text MixedReply(std::mt19937& random) {
  const Text prose = Utf8ToAnsi("号码资源以实际办理为准，靓号需预存话费，详情请咨询营业厅。");
  Text reply;
  // Stops at the first size of at least 1,048,576 bytes, so the last block can carry it past 1
  // MiB; each block holds a page, the prose, 20..199 digits and a random figure.
  while (reply.size() < (1u << 20)) {
    reply += Page(random) + "\n" + prose + " " + Digits(random, 20 + random() % 180) + " price " +
             std::to_string(random()) + "\n";
  }
  return reply;
}

const Text& PageReply() {
  // Built once, on the first call, from a fixed seed, so every benchmark times the same bytes.
  // That first call happens while Run's arguments are built, before the timed loop.
  static const Text page = [] {
    std::mt19937 random(7);
    return Page(random);
  }();
  return page;
}

const Text& MibReply() {
  // Its seed differs from the page's, so its pages hold other numbers.
  static const Text reply = [] {
    std::mt19937 random(11);
    return MixedReply(random);
  }();
  return reply;
}

// The entries are kept, as the window keeps them.
std::unique_ptr<MemoryControls> Controls() {
  // The vector is shared into the callback, so the kept entries live as long as the controls; Run
  // replaces the controls to drop them.
  auto controls = std::make_unique<MemoryControls>(
      [kept = std::make_shared<std::vector<Text>>()](ResultList, const Text& entry) {
        kept->push_back(entry);
      });
  // Index 0 is selected in both combos, so both classify paths read the same current region.
  controls->AddComboItem(Combo::组合_省, Utf8ToAnsi("广东省"), 600101);
  controls->SetComboSelection(Combo::组合_省, 0);
  controls->AddComboItem(Combo::组合_市, Utf8ToAnsi("深圳"), 755);
  controls->SetComboSelection(Combo::组合_市, 0);
  return controls;
}

// The same five passes with std::regex over the code page 936 bytes.
void ClassifyWithStdRegex(const std::vector<std::regex>& patterns, const Text& reply,
                          WindowControls& controls) {
  std::vector<ListMatches> passes;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    // Pattern i pairs with NumberPasses()[i].list because StdPatterns compiles the patterns in
    // that same order.
    ListMatches pass{NumberPasses()[i].list, {}};
    // Walks non-overlapping matches from left to right; str() takes the whole match and ignores
    // capture groups.
    for (std::sregex_iterator it(reply.begin(), reply.end(), patterns[i]), end; it != end; ++it) {
      pass.matches.push_back(it->str());
    }
    passes.push_back(std::move(pass));
  }
  controls.AppendEntries(passes, controls.CurrentRegion().names);
}

std::vector<std::regex> StdPatterns() {
  std::vector<std::regex> patterns;
  for (const NumberPass& pass : NumberPasses()) {
    // Compiled once per benchmark, before Run starts timing.
    patterns.emplace_back(pass.pattern,
                          std::regex::ECMAScript | std::regex::icase | std::regex::multiline);
  }
  return patterns;
}

// Runs `classify` per iteration; the lists start afresh now and then so that
// they do not grow without end.
template <typename Classify>
void Run(benchmark::State& state, const Text& reply, Classify classify) {
  auto controls = Controls();
  std::int64_t since_fresh = 0;
  for (auto _ : state) {
    classify(reply, *controls);
    // Every 1024 iterations the controls are rebuilt with timing paused, so neither building them
    // nor freeing the kept entries is measured.
    if (++since_fresh == 1024) {
      state.PauseTiming();
      controls = Controls();
      since_fresh = 0;
      state.ResumeTiming();
    }
  }
  // A rate per reply byte: 1000 iterations over a 1 MiB reply count as 1000 MiB.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}

void BM_ClassifyPage(benchmark::State& state) {
  // Made once and reused by every iteration, outside the timed loop.
  RegexObject regex;
  Run(state, PageReply(), [&](const Text& reply, WindowControls& controls) {
    ClassifyReply(regex, reply, controls.CurrentRegion().names, controls);
  });
}

void BM_ClassifyMib(benchmark::State& state) {
  RegexObject regex;
  Run(state, MibReply(), [&](const Text& reply, WindowControls& controls) {
    ClassifyReply(regex, reply, controls.CurrentRegion().names, controls);
  });
}

void BM_StdRegexPage(benchmark::State& state) {
  const std::vector<std::regex> patterns = StdPatterns();
  Run(state, PageReply(), [&](const Text& reply, WindowControls& controls) {
    ClassifyWithStdRegex(patterns, reply, controls);
  });
}

void BM_StdRegexMib(benchmark::State& state) {
  const std::vector<std::regex> patterns = StdPatterns();
  Run(state, MibReply(), [&](const Text& reply, WindowControls& controls) {
    ClassifyWithStdRegex(patterns, reply, controls);
  });
}

// Page runs report in microseconds and MiB runs in milliseconds; FigureReporter converts both to
// seconds.
BENCHMARK(BM_ClassifyPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdRegexPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClassifyMib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdRegexMib)->Unit(benchmark::kMillisecond);

// Shows the table and keeps each benchmark's processor time per iteration.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The adjusted time is in run.time_unit; dividing by its multiplier gives seconds, so 250 µs
      // becomes 250 / 1e6 = 0.00025 s. A repeated name overwrites the earlier figure.
      seconds_[run.benchmark_name()] =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  double Seconds(const std::string& name) const {
    const auto it = seconds_.find(name);
    // A benchmark that never ran, such as one left out by a filter, reads as 0.0.
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace vostrel::bench

int main(int argc, char** argv) {
  using vostrel::bench::FigureReporter;
  benchmark::Initialize(&argc, argv);
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double page = reporter.Seconds("BM_ClassifyPage");
  const double mib = reporter.Seconds("BM_ClassifyMib");
  const double std_page = reporter.Seconds("BM_StdRegexPage");
  const double std_mib = reporter.Seconds("BM_StdRegexMib");
  // A missing or zero time ends the run with 1 before any division, so no ratio divides by zero.
  if (page <= 0 || mib <= 0 || std_page <= 0 || std_mib <= 0) return 1;
  // 1,049,000 bytes / 1,048,576 gives about 1.00 MiB.
  const double mib_size = static_cast<double>(vostrel::bench::MibReply().size()) / (1 << 20);
  std::printf(
      "\nPage reply of %zu bytes, mixed reply of %.2f MiB; processor time per reply;\n"
      "speedups are std::regex time over ours.\n",
      vostrel::bench::PageReply().size(), mib_size);
  std::printf("classify_page_us: %.2f\n", page * 1e6);
  // MiB per second of processor time: 1.00 MiB in 0.02 s gives 50.0.
  std::printf("classify_mib_per_s: %.1f\n", mib_size / mib);
  // Above 1 means std::regex is slower; 2.0 means it took twice as long.
  std::printf("classify_speedup_vs_std_regex: %.1f\n", std_page / page);
  std::printf("classify_mib_speedup_vs_std_regex: %.1f\n", std_mib / mib);
  return 0;
}
