/*
 * Tests ClassifyReply, which searches a reply in code page 936 for digit runs and appends each
 * match, followed by a bar, the province name, a bar and the city name, to the number pool and to
 * each pattern list that accepts it. After each call, every list that holds entries has its last
 * entry selected. The fixture fills both combos and selects their first items. Classify converts a
 * UTF-8 reply and passes the region names read from the controls before the call. The
 * parameterized cases give the matches expected in each of the five lists, and the other tests
 * cover repeats, empty replies, unselected combos and selections that change during the call.
 */
#include "scan/classify_reply.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "case_name.h"
#include "fake_controls.h"
#include "textutil/codepage.h"

namespace vostrel {
namespace {

using test::ComboItem;
using test::FakeControls;

// This order is the index order of ReplyCase::matches.
constexpr std::array<ResultList, 5> kLists = {ResultList::列表_号池, ResultList::列表_全段3A,
                                              ResultList::列表_全段AABB, ResultList::列表_全段ABC,
                                              ResultList::列表_全段ABAB};

class ClassifyReplyTest : public ::testing::Test {
 protected:
  ClassifyReplyTest() {
    controls_.SetItems(Combo::组合_省,
                       {{Utf8ToAnsi("广东省"), 600101}, {Utf8ToAnsi("上海市"), 600102}}, 0);
    controls_.SetItems(Combo::组合_市, {{Utf8ToAnsi("深圳"), 755}, {Utf8ToAnsi("广州"), 20}}, 0);
  }

  void Classify(const std::string& utf8_reply) {
    // The names are read from the controls before ClassifyReply runs, and every entry carries
    // them.
    ClassifyReply(regex_, Utf8ToAnsi(utf8_reply), controls_.CurrentRegion().names, controls_);
  }
  // The entries of a list in UTF-8.
  std::vector<std::string> Entries(ResultList list) {
    std::vector<std::string> entries;
    // Entries are converted back to UTF-8 so that the expectations can be written as UTF-8
    // literals.
    for (const Text& entry : controls_.Entries(list)) entries.push_back(AnsiToUtf8(entry));
    return entries;
  }
  // Each list holding entries selects its last one; an empty list none.
  void ExpectLastEntriesSelected() {
    for (ResultList list : kLists) {
      // An empty list gives ListItemCount() - 1 = -1, which stands for no selection.
      EXPECT_EQ(controls_.ListSelection(list), controls_.ListItemCount(list) - 1)
          << static_cast<int>(list);
    }
  }

  RegexObject regex_;
  FakeControls controls_;
};

struct ReplyCase {
  const char* name;
  const char* reply;
  // The matches each list receives, in the order of kLists.
  std::array<std::vector<std::string>, 5> matches;
};

void PrintTo(const ReplyCase& row, std::ostream* out) { *out << row.name; }

class ClassifyReplyCaseTest : public ClassifyReplyTest,
                              public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ClassifyReplyCaseTest, SortsEveryMatchIntoItsLists) {
  const ReplyCase& row = GetParam();
  Classify(row.reply);
  for (std::size_t i = 0; i < kLists.size(); ++i) {
    std::vector<std::string> expected;
    // Every expected match carries the fixture's selected province and city.
    for (const std::string& match : row.matches[i]) expected.push_back(match + "|广东省|深圳");
    EXPECT_EQ(Entries(kLists[i]), expected) << "list " << i;
  }
  ExpectLastEntriesSelected();
}

// Worked cases. In json_object, the digit runs inside the string values are found and the msg text
// adds nothing. In twelve_digit_run, the pool receives only the first eleven digits,
// "10012345678", while the ABC list receives the whole twelve-digit run. "1111" lands only in the
// 3A list, and "111" and an empty reply land nowhere.
INSTANTIATE_TEST_SUITE_P(
    Replies, ClassifyReplyCaseTest,
    ::testing::Values(
        ReplyCase{"json_object",
                  R"({"msg":"成功","a":"10000000000","b":"10123456789"})",
                  {{{"10000000000", "10123456789"},
                    {"10000000000"},
                    {"10000000000"},
                    {"10123456789"},
                    {"10000000000"}}}},
        ReplyCase{"core_not_after_first_one",
                  "11123456789",
                  {{{"11123456789"}, {}, {}, {"11123456789"}, {}}}},
        ReplyCase{"descending_core_missing",
                  "12300000000",
                  {{{"12300000000"}, {"12300000000"}, {"12300000000"}, {}, {"12300000000"}}}},
        ReplyCase{"no_core_at_all", "10890890890", {{{"10890890890"}, {}, {}, {}, {}}}},
        ReplyCase{
            "twelve_digit_run", "100123456789", {{{"10012345678"}, {}, {}, {"100123456789"}, {}}}},
        ReplyCase{"four_ones", "1111", {{{}, {"1111"}, {}, {}, {}}}},
        ReplyCase{"three_ones", "111", {{{}, {}, {}, {}, {}}}},
        ReplyCase{"empty_reply", "", {{{}, {}, {}, {}, {}}}}),
    test::CaseName());

// Matches are not deduplicated: a second identical reply appends again, giving four pool entries
// and two in the ABC list.
TEST_F(ClassifyReplyTest, SameReplyTwiceAddsEveryEntryTwice) {
  Classify(R"({"a":"10000000000","b":"10123456789"})");
  Classify(R"({"a":"10000000000","b":"10123456789"})");
  EXPECT_EQ(Entries(ResultList::列表_号池),
            (std::vector<std::string>{"10000000000|广东省|深圳", "10123456789|广东省|深圳",
                                      "10000000000|广东省|深圳", "10123456789|广东省|深圳"}));
  EXPECT_EQ(Entries(ResultList::列表_全段ABC),
            (std::vector<std::string>{"10123456789|广东省|深圳", "10123456789|广东省|深圳"}));
  ExpectLastEntriesSelected();
}

TEST_F(ClassifyReplyTest, EmptyReplyKeepsTheLastEntriesSelected) {
  Classify("10890890890");
  // Moving the pool selection to 0 and adding an item means the pool must end with index 1
  // selected, even though the empty reply adds nothing.
  controls_.SetListSelection(ResultList::列表_号池, 0);  // the user may have moved it
  controls_.AddListItem(ResultList::列表_号池, "x");
  Classify("");
  EXPECT_EQ(controls_.ListItemCount(ResultList::列表_号池), 2);
  ExpectLastEntriesSelected();
  // The 3A list got nothing from "10890890890", so it stays unselected.
  EXPECT_EQ(controls_.ListSelection(ResultList::列表_全段3A), -1);
}

TEST_F(ClassifyReplyTest, ComboWithoutCurrentItemLeavesItsTextEmpty) {
  struct Row {
    int province;
    int city;
    const char* entry;
  };
  // A combo with selection -1 contributes an empty name, leaving nothing between its bars.
  for (const Row& row : std::vector<Row>{{-1, 0, "10890890890||深圳"},
                                         {0, -1, "10890890890|广东省|"},
                                         {-1, -1, "10890890890||"}}) {
    FakeControls controls;
    controls.SetItems(Combo::组合_省, {{Utf8ToAnsi("广东省"), 600101}}, row.province);
    controls.SetItems(Combo::组合_市, {{Utf8ToAnsi("深圳"), 755}}, row.city);
    ClassifyReply(regex_, "10890890890", controls.CurrentRegion().names, controls);
    const std::vector<Text> entries = controls.Entries(ResultList::列表_号池);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(AnsiToUtf8(entries[0]), row.entry);
  }
}

// A province picked while a page is sorted changes none of its entries: they
// carry the names of the region that the page was asked for.
class ProvinceChangingControls : public FakeControls {
 public:
  // Moves the province selection forward on every list append, that is, while ClassifyReply is
  // still running.
  int AddListItem(ResultList list, const Text& text) override {
    SetComboSelection(Combo::组合_省, ComboSelection(Combo::组合_省) + 1);
    return FakeControls::AddListItem(list, text);
  }
};

TEST_F(ClassifyReplyTest, EntriesCarryTheNamesTheyAreGivenWhateverIsPickedMeanwhile) {
  ProvinceChangingControls controls;
  controls.SetItems(Combo::组合_省, {{"P1", 1}, {"P2", 2}, {"P3", 3}}, 0);
  controls.SetItems(Combo::组合_市, {{"C", 9}}, 0);
  // The names are read while P1 is selected, so all four appended entries are expected to carry P1
  // even though the selection moves.
  ClassifyReply(regex_, "10890890890 12345678901 10000000000", controls.CurrentRegion().names,
                controls);
  EXPECT_EQ(controls.Entries(ResultList::列表_号池),
            (std::vector<Text>{"10890890890|P1|C", "12345678901|P1|C", "10000000000|P1|C"}));
  EXPECT_EQ(controls.Entries(ResultList::列表_全段3A), (std::vector<Text>{"10000000000|P1|C"}));
  // Four appends with three provinces leave the selection on the last index, 2.
  EXPECT_EQ(controls.ComboSelection(Combo::组合_省), 2);  // the picks did happen
}

}  // namespace
}  // namespace vostrel
