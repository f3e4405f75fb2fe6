// Bounded work: hostile subjects end every Create soon, with no matches,
// while long realistic digit runs are matched in full by the shipped number
// patterns.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "reference_numbers.h"
#include "regex/regex_object.h"
#include "scan/classify_reply.h"

namespace vostrel {
namespace {

// The 3A pass: its backtracking grows with the run before a missing core.
const Text kThreeEqual = NumberPasses()[1].pattern;

// Runs Create on its own thread; a hang fails the test instead of stalling it.
struct Outcome {
  bool created;
  int count;
};
Outcome CreateWithin(const Text& pattern, const Text& subject) {
  auto outcome = std::async(std::launch::async, [&] {
    RegexObject regex;
    const bool created = regex.Create(pattern, subject);
    return Outcome{created, regex.MatchCount()};
  });
  if (outcome.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
    ADD_FAILURE() << "Create did not return";
    std::terminate();  // the worker still uses the arguments
  }
  return outcome.get();
}

Text Repeat(const Text& unit, std::size_t times) {
  Text text;
  text.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

TEST(RegexBoundsTest, HostileRunsEndWithNoMatches) {
  struct Row {
    const char* name;
    Text pattern;
    Text subject;
  };
  const Text run_of_12 = Repeat("12", 512 * 1024);  // 1 MiB without three equal digits
  // Every "x" looks ahead to the end of its 82 000-character word: each start
  // stays within the backtracking cap, the whole run (about ten seconds) does
  // not stay within the budget (under two seconds for this subject).
  const Text long_words = Repeat(Repeat("x" + Text(50, 'a'), 1600) + " ", 150) + "z";
  const std::vector<Row> rows = {
      {"digit_run_without_core", kThreeEqual, run_of_12},
      // A bound reached anywhere drops the whole pass, the number after it too.
      {"number_after_the_run", kThreeEqual, run_of_12 + " 13800001111"},
      {"nested_repeats", "(a+)+b", Repeat("a", 40) + "cb"},
      {"quadratic_lookahead", "x(?=\\w*z)", long_words},
  };
  for (const Row& row : rows) {
    const Outcome outcome = CreateWithin(row.pattern, row.subject);
    EXPECT_FALSE(outcome.created) << row.name;
    EXPECT_EQ(outcome.count, 0) << row.name;
  }
}

TEST(RegexBoundsTest, LongRandomDigitRunIsMatchedInFull) {
  std::mt19937 random(20240611);
  Text run = "1";
  for (int i = 0; i < 100'000; ++i) run += static_cast<char>('0' + random() % 10);
  const Text subject = "x" + run + "y";
  const NumberMatches expected = ReferenceNumberMatches(subject);
  RegexObject regex;  // one object for the five passes, as a scan worker uses it
  for (std::size_t pass = 0; pass < NumberPasses().size(); ++pass) {
    const Text pattern = NumberPasses()[pass].pattern;
    ASSERT_TRUE(regex.Create(pattern, subject)) << pattern;
    std::vector<Text> matches;
    for (int i = 1; i <= regex.MatchCount(); ++i) matches.push_back(regex.MatchText(i));
    EXPECT_EQ(matches, expected[pass]) << pattern;
    if (pass == 0) {
      EXPECT_GT(matches.size(), 1000u);
    } else {
      EXPECT_EQ(matches, std::vector<Text>{run}) << pattern;
    }
  }
}

}  // namespace
}  // namespace vostrel
