// Header lines: name and value of a line, and the defaults a block receives.
#include "web/header_lines.h"

#include <gtest/gtest.h>

#include <ostream>

#include "case_name.h"

namespace vostrel {
namespace {

struct LineCase {
  const char* name;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
  Text line;
  Text header_name;
  Text header_value;
};

class HeaderLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(HeaderLineTest, SplitsAtFirstColonAndTrims) {
  EXPECT_EQ(HeaderName(GetParam().line), GetParam().header_name);
  EXPECT_EQ(HeaderValue(GetParam().line), GetParam().header_value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderLineTest,
    testing::Values(
        LineCase{
            .name = "Plain", .line = "Accept: */*", .header_name = "Accept", .header_value = "*/*"},
        LineCase{.name = "LaterColonsInValue",
                 .line = "X-Note: a:b",
                 .header_name = "X-Note",
                 .header_value = "a:b"},
        LineCase{.name = "Padded",
                 .line = "  X-Pad  :  v w  ",
                 .header_name = "X-Pad",
                 .header_value = "v w"},
        LineCase{.name = "NoColon", .line = "no colon here", .header_name = "", .header_value = ""},
        LineCase{
            .name = "EmptyValue", .line = "X-Empty:", .header_name = "X-Empty", .header_value = ""},
        LineCase{.name = "EmptyName", .line = ": v", .header_name = "", .header_value = "v"},
        LineCase{.name = "Empty", .line = "", .header_name = "", .header_value = ""}),
    test::CaseName());

constexpr char kUrl[] = "http://127.0.0.1:9092/p";
const Text kTail =
    "Accept-Language: zh-cn\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
    "Content-Type: application/x-www-form-urlencoded";

struct DefaultsCase {
  const char* name;
  friend void PrintTo(const DefaultsCase& c, std::ostream* os) { *os << c.name; }
  Text headers;
  Text after;
};

class AppendDefaultHeadersTest : public testing::TestWithParam<DefaultsCase> {};

TEST_P(AppendDefaultHeadersTest, AppendsWhatTheBlockDoesNotName) {
  Text headers = GetParam().headers;
  AppendDefaultHeaders(headers, kUrl);
  EXPECT_EQ(headers, GetParam().after);
}

const Text kReferer = Text("Referer: ") + kUrl;

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendDefaultHeadersTest,
    testing::Values(
        DefaultsCase{"Empty", "", "Accept: */*\r\n" + kReferer + "\r\n" + kTail},
        // The searches are case-sensitive and match anywhere in the block.
        DefaultsCase{"LowerCaseNameDoesNotCount", "referer: r",
                     "referer: r\r\nAccept: */*\r\n" + kReferer + "\r\n" + kTail},
        DefaultsCase{"NameInsideAnotherCounts", "X-Referer: r",
                     "X-Referer: r\r\nAccept: */*\r\n" + kTail},
        DefaultsCase{"NameInsideValueCounts",
                     "X-Note: Accept:", "X-Note: Accept:\r\n" + kReferer + "\r\n" + kTail},
        DefaultsCase{"TrailingLineBreakKept", "X-A: 1\r\n",
                     "X-A: 1\r\n\r\nAccept: */*\r\n" + kReferer + "\r\n" + kTail},
        DefaultsCase{
            "AllNamed",
            "Accept:a\r\nReferer:b\r\nAccept-Language:c\r\nUser-Agent:d\r\nContent-Type:e",
            "Accept:a\r\nReferer:b\r\nAccept-Language:c\r\nUser-Agent:d\r\nContent-Type:e"}),
    test::CaseName());

TEST(HeaderFieldsTest, OneFieldPerNonEmptyLine) {
  const std::vector<HeaderField> fields = HeaderFields("A: 1\r\n\r\n\r\nbare\r\nB: x:y");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].name, "A");
  EXPECT_EQ(fields[0].value, "1");
  EXPECT_EQ(fields[1].name, "");
  EXPECT_EQ(fields[2].name, "B");
  EXPECT_EQ(fields[2].value, "x:y");
}

TEST(HeaderFieldsTest, BlockWithoutLineBreakIsOneField) {
  const std::vector<HeaderField> fields = HeaderFields("Accept: a Referer: b");
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].name, "Accept");
  EXPECT_EQ(fields[0].value, "a Referer: b");
  EXPECT_TRUE(HeaderFields("").empty());
}

}  // namespace
}  // namespace vostrel
