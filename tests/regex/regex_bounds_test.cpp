// Bounded work: hostile subjects end every Create soon, with no matches,
// while long realistic digit runs are matched in full.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <string>

#include "regex/regex_object.h"

namespace vostrel {
namespace {

const Text kThreeEqual = "1\\d*(\\d)\\1\\1\\d*";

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
  for (const Text& pattern :
       {kThreeEqual, Text("1\\d*(\\d)\\1(\\d)\\2\\d*"),
        Text("1\\d*(123|234|345|456|567|678|789|987|876|765|654|543|432|321)\\d*"),
        Text("1\\d*(\\d)(\\d)\\1\\2\\d*")}) {
    RegexObject regex;
    ASSERT_TRUE(regex.Create(pattern, subject)) << pattern;
    ASSERT_EQ(regex.MatchCount(), 1) << pattern;
    EXPECT_EQ(regex.MatchText(1), run) << pattern;
  }
  RegexObject pool;
  ASSERT_TRUE(pool.Create("1\\d{10}", subject));
  EXPECT_GT(pool.MatchCount(), 1000);
}

}  // namespace
}  // namespace vostrel
