// Collecting the cookies a response sets and merging them with those sent.
#include "web/cookies.h"

#include <gtest/gtest.h>

#include <ostream>

#include "case_name.h"
#include "textutil/codepage.h"

namespace vostrel {
namespace {

struct CollectCase {
  const char* name;
  friend void PrintTo(const CollectCase& c, std::ostream* os) { *os << c.name; }
  Text headers;  // lines joined by CR LF, as received
  Text cookies;
};

class CollectSetCookiesTest : public testing::TestWithParam<CollectCase> {};

TEST_P(CollectSetCookiesTest, TakesFirstPairOfEachLine) {
  EXPECT_EQ(CollectSetCookies(NormalizeSetCookieNames(GetParam().headers)), GetParam().cookies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollectSetCookiesTest,
    testing::Values(
        CollectCase{"AttributesDropped", "Set-Cookie: a=1; path=/", "a=1"},
        CollectCase{"TwoLines", "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2", "a=1; b=2"},
        CollectCase{"NoSpaceAndTrailingSemicolon", "Set-Cookie:c=3;", "c=3"},
        CollectCase{"NoSetCookieLine", "Content-Type: text/html\r\nContent-Length: 4", ""},
        CollectCase{"Empty", "", ""},
        // Holds "Set-Cookie" but not "Set-Cookie:": one empty item.
        CollectCase{"SetCookie2Alone", "Set-Cookie2: x=1; Version=1", ""},
        CollectCase{"SetCookie2ThenSetCookie", "Set-Cookie2: x=1; Version=1\r\nSet-Cookie: a=1",
                    "; a=1"},
        CollectCase{"OtherLinesSkipped",
                    "Server: probe\r\nSet-Cookie: a=1; HttpOnly\r\nX-Other: 1\r\nSet-Cookie: b=2",
                    "a=1; b=2"},
        CollectCase{"AnyCapitalisationNormalised",
                    "set-cookie: a=1; path=/\r\nSET-COOKIE: b=2\r\nSet-cookie: c=3",
                    "a=1; b=2; c=3"},
        CollectCase{"EmptyValueKept", "Set-Cookie: gone=; Max-Age=0", "gone="}),
    test::CaseName());

TEST(NormalizeSetCookieNamesTest, RewritesOnlyTheName) {
  EXPECT_EQ(NormalizeSetCookieNames("set-cookie: x=set-cookie\r\nX-Set-COOKIE-Note: 1"),
            "Set-Cookie: x=Set-Cookie\r\nX-Set-Cookie-Note: 1");
}

struct MergeCase {
  const char* name;
  friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
  Text sent;
  Text returned;
  Text merged;
};

class MergeCookiesTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeCookiesTest, ReturnedFirstThenUnsetSentOnes) {
  Text sent = GetParam().sent;
  Text returned = GetParam().returned;
  EXPECT_EQ(MergeCookies(sent, returned), GetParam().merged);
  EXPECT_EQ(sent, GetParam().merged);
  EXPECT_EQ(returned, RemoveAllSpaces(GetParam().returned));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCookiesTest,
    testing::Values(
        MergeCase{.name = "ResponseOverridesAndAdds",
                  .sent = "a=1; b=2",
                  .returned = "b=3; c=4",
                  .merged = "b=3; c=4; a=1"},
        MergeCase{.name = "DeletedByResponse",
                  .sent = "a=1; b=2",
                  .returned = "a=deleted",
                  .merged = "b=2"},
        MergeCase{.name = "DuplicatesInResponse",
                  .sent = "",
                  .returned = "x=1; x=1; y=2",
                  .merged = "x=1; y=2"},
        MergeCase{
            .name = "FirstOfSentNameTaken", .sent = "a=1; a=2", .returned = "", .merged = "a=1"},
        MergeCase{.name = "SpacesRemoved",
                  .sent = "s=hello world",
                  .returned = "",
                  .merged = "s=helloworld"},
        MergeCase{
            .name = "DeletedOnSentSide", .sent = "a=deleted; b=2", .returned = "", .merged = "b=2"},
        MergeCase{.name = "BothEmpty", .sent = "", .returned = "", .merged = ""},
        MergeCase{
            .name = "NameComparedExactly", .sent = "A=1", .returned = "a=2", .merged = "a=2; A=1"}),
    test::CaseName());

struct BetweenCase {
  const char* name;
  friend void PrintTo(const BetweenCase& c, std::ostream* os) { *os << c.name; }
  Text text;
  Text start_marker;
  Text end_marker;
  std::optional<int> start;
  std::optional<bool> ignore_case;
  Text between;
};

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTest, FindsTextBetweenMarkers) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(TextBetween(c.text, c.start_marker, c.end_marker, c.start, c.ignore_case), c.between);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextBetweenTest,
                         testing::Values(BetweenCase{.name = "Plain",
                                                     .text = "k=<v>;",
                                                     .start_marker = "<",
                                                     .end_marker = ">",
                                                     .start = std::nullopt,
                                                     .ignore_case = std::nullopt,
                                                     .between = "v"},
                                         BetweenCase{.name = "FirstStartNextEnd",
                                                     .text = "[a][b]",
                                                     .start_marker = "[",
                                                     .end_marker = "]",
                                                     .start = std::nullopt,
                                                     .ignore_case = std::nullopt,
                                                     .between = "a"},
                                         BetweenCase{.name = "Adjacent",
                                                     .text = "<>",
                                                     .start_marker = "<",
                                                     .end_marker = ">",
                                                     .start = std::nullopt,
                                                     .ignore_case = std::nullopt,
                                                     .between = ""},
                                         BetweenCase{.name = "NoStart",
                                                     .text = "abc",
                                                     .start_marker = "<",
                                                     .end_marker = ">",
                                                     .start = std::nullopt,
                                                     .ignore_case = std::nullopt,
                                                     .between = ""},
                                         BetweenCase{.name = "NoEndAfterStart",
                                                     .text = "> <a",
                                                     .start_marker = "<",
                                                     .end_marker = ">",
                                                     .start = std::nullopt,
                                                     .ignore_case = std::nullopt,
                                                     .between = ""},
                                         BetweenCase{.name = "FromStartPosition",
                                                     .text = "[a][b]",
                                                     .start_marker = "[",
                                                     .end_marker = "]",
                                                     .start = 3,
                                                     .ignore_case = std::nullopt,
                                                     .between = "b"},
                                         BetweenCase{.name = "StartBelowOne",
                                                     .text = "[a][b]",
                                                     .start_marker = "[",
                                                     .end_marker = "]",
                                                     .start = -4,
                                                     .ignore_case = std::nullopt,
                                                     .between = "a"},
                                         BetweenCase{.name = "CaseSensitiveByDefault",
                                                     .text = "xKEYvEND",
                                                     .start_marker = "key",
                                                     .end_marker = "end",
                                                     .start = std::nullopt,
                                                     .ignore_case = std::nullopt,
                                                     .between = ""},
                                         BetweenCase{.name = "IgnoringCase",
                                                     .text = "xKEYvEND",
                                                     .start_marker = "key",
                                                     .end_marker = "end",
                                                     .start = std::nullopt,
                                                     .ignore_case = true,
                                                     .between = "v"}),
                         test::CaseName());

TEST(TextBetweenTest, QuotePlaceholderStandsForDoubleQuote) {
  const Text quote = Utf8ToAnsi("#引号");
  EXPECT_EQ(TextBetween("name=\"value\";", quote, quote), "value");
  EXPECT_EQ(TextBetween("{\"id\":\"7\"}", quote + "id" + quote + ":" + quote, quote), "7");
}

TEST(CookieNameTest, LeftOfFirstEqualsTrimmed) {
  EXPECT_EQ(CookieName(" sid = a=b "), "sid");
  EXPECT_EQ(CookieName(" flag "), "flag");
  EXPECT_EQ(CookieName("=v"), "");
}

TEST(HasCookieNameTest, ComparesNamesExactly) {
  const TextArray items = {"a=1", " b =2", "flag"};
  EXPECT_TRUE(HasCookieName(items, "b"));
  EXPECT_TRUE(HasCookieName(items, "flag"));
  EXPECT_FALSE(HasCookieName(items, "A"));
  EXPECT_FALSE(HasCookieName({}, ""));
}

TEST(RemoveDuplicateItemsTest, KeepsFirstOfEachInPlace) {
  EXPECT_EQ(RemoveDuplicateItems("a; ; b; ; a; c", "; "), "a; ; b; c");
  EXPECT_EQ(RemoveDuplicateItems("x,y,x", ","), "x,y");
  EXPECT_EQ(RemoveDuplicateItems("", "; "), "");
}

TEST(FindItemTest, OneBasedIndexOfFirstEqual) {
  const TextArray items = {"a", "b", "a"};
  EXPECT_EQ(FindItem(items, "a"), 1);
  EXPECT_EQ(FindItem(items, "b"), 2);
  EXPECT_EQ(FindItem(items, "A"), -1);
  EXPECT_EQ(FindItem({}, ""), -1);
}

}  // namespace
}  // namespace vostrel
