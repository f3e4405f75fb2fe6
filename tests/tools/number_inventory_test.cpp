// The simulated service's inventory: cities, replies and number pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "number-service/fault_replies.h"
#include "number-service/inventory.h"
#include "number-service/request_fields.h"
#include "reference_numbers.h"
#include "wire_text.h"

namespace vostrel::sim {
namespace {

using test::AllMatches;
using test::PercentDecode;

// Built once on first call and reused. The lazy (.*?) takes the name up to the first
// `","areaCode":"`. (\d*) takes the digits of the code and may be empty. The trailing lazy .*?
// matches nothing. With icase the keys match in any letter case.
const std::regex& CityPattern() {
  static const std::regex pattern(R"re(areaName":"(.*?)","areaCode":"(\d*).*?)re",
                                  std::regex::ECMAScript | std::regex::icase);
  return pattern;
}

// What the client's number passes find in a text, in their order: the pool,
// then the four lucky lists.
constexpr std::size_t kLuckyPasses = 4;
// The outer index of ReferenceNumberMatches is the pass: 0 is the pool, and 1 to kLuckyPasses are
// the lucky lists. The Text matches are copied into std::string values so they compare with the
// inventory's strings.
std::vector<std::string> PassMatches(const std::string& text, std::size_t pass) {
  const std::vector<Text> matches = ReferenceNumberMatches(text)[pass];
  return {matches.begin(), matches.end()};
}
std::vector<std::string> PoolMatches(const std::string& text) { return PassMatches(text, 0); }

// Decodes the whole reply before matching, so the names come back as raw UTF-8. The regex never
// sees the escaped form.
std::vector<City> CitiesFromReply(const std::string& reply) {
  std::vector<City> cities;
  const std::string decoded = PercentDecode(reply);
  for (std::sregex_iterator it(decoded.begin(), decoded.end(), CityPattern()), end; it != end;
       ++it) {
    cities.push_back({(*it)[1], (*it)[2]});
  }
  return cities;
}

// Reads the length of each sequence from its lead byte. For example, lead 0xE5 is at least 0xE0,
// so the sequence is 3 bytes. A lead from 0x80 to 0xC1 or above 0xF4 is rejected, and so is a
// sequence that runs past the end. Each later byte must have the form 10xxxxxx.
bool ValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // This ladder gives length 2 to every lead from 0x80 to 0xDF, including the bad leads below
    // 0xC2 that the next line rejects.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST(CityTable, ThirtyOneProvincesWithSeveralDistinctCitiesEach) {
  const std::vector<std::string> expected = {
      "600101", "600102", "600103", "600104", "600105", "600201", "600202", "600203",
      "600204", "600205", "600301", "600302", "600303", "600304", "600305", "600401",
      "600402", "600403", "600404", "600405", "600406", "609001", "609902", "609903",
      "609904", "609905", "609906", "609907", "609908", "609909", "609910"};
  // Order matters as well as content: these are the 31 province codes in the order ProvinceCodes
  // returns them.
  EXPECT_EQ(ProvinceCodes(), expected);
  for (const std::string& province : ProvinceCodes()) {
    SCOPED_TRACE(province);
    const std::vector<City>& cities = Cities(province);
    EXPECT_GE(cities.size(), 3u);
    EXPECT_LE(cities.size(), 8u);
    std::set<std::string> names;
    std::set<int> codes;
    for (const City& city : cities) {
      EXPECT_TRUE(ValidUtf8(city.name) && !city.name.empty());
      // ASSERT rather than EXPECT, because std::stoi on the next lines would throw on an empty or
      // non-digit code.
      ASSERT_TRUE(!city.area_code.empty() &&
                  std::all_of(city.area_code.begin(), city.area_code.end(), ::isdigit));
      names.insert(city.name);
      // Parsed as numbers, so codes such as "020" and "20" would collide, as they would for a
      // client that stores codes as integers.
      codes.insert(std::stoi(city.area_code));
    }
    // Distinct even once the client has read the codes as numbers.
    EXPECT_EQ(names.size(), cities.size());
    // A duplicate name or numeric code shrinks its set and fails this check.
    EXPECT_EQ(codes.size(), cities.size());
  }
}

TEST(CityTable, LeadingZeroCodesInGuangdongAndElsewhere) {
  // Counts the cities of one province whose code starts with '0'. Those are the codes that change
  // when read as a number.
  auto leading_zeros = [](std::string_view province) {
    const auto& cities = Cities(province);
    return std::count_if(cities.begin(), cities.end(),
                         [](const City& c) { return c.area_code.front() == '0'; });
  };
  EXPECT_GE(leading_zeros("600101"), 1);
  int elsewhere = 0;
  for (const std::string& province : ProvinceCodes()) {
    // Adds up the leading-zero codes of every province except 600101, so the case is covered
    // outside that province too.
    if (province != "600101") elsewhere += leading_zeros(province);
  }
  EXPECT_GE(elsewhere, 1);
}

TEST(CityReply, CityPatternReadsEveryCityInOrderWithEscapedNames) {
  for (const std::string& province : ProvinceCodes()) {
    SCOPED_TRACE(province);
    const std::string reply = CityReply(province);
    // Goes through the same decode and regex path as the client, then checks the cities against
    // the table in order.
    const std::vector<City> read = CitiesFromReply(reply);
    const std::vector<City>& cities = Cities(province);
    ASSERT_EQ(read.size(), cities.size());
    for (std::size_t i = 0; i < cities.size(); ++i) {
      EXPECT_EQ(read[i].name, cities[i].name);
      EXPECT_EQ(read[i].area_code, cities[i].area_code);
      // On the wire the names travel escaped, never as raw UTF-8.
      EXPECT_NE(reply.find("\"areaName\":\"" + PercentEscape(cities[i].name) + "\""),
                std::string::npos);
    }
    // Every byte of the reply must be ASCII. Non-ASCII name bytes are allowed only in escaped
    // form.
    EXPECT_TRUE(std::all_of(reply.begin(), reply.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    // ParseRequestFields is used here only to check that the reply parses as JSON.
    EXPECT_TRUE(ParseRequestFields(reply).has_value()) << "not well-formed JSON";
  }
}

TEST(CityReply, UnknownProvinceGivesAnEmptyList) {
  // Near misses are included: "600100" is not in the table, and "6001010" is a real code with one
  // digit added. Each must still give a reply that parses.
  for (const char* province : {"-1", "", "600100", "6001010"}) {
    EXPECT_TRUE(Cities(province).empty());
    EXPECT_TRUE(CitiesFromReply(CityReply(province)).empty());
    EXPECT_TRUE(ParseRequestFields(CityReply(province)).has_value());
  }
}

TEST(PercentEscape, EscapesEveryByteButUnreservedOnes) {
  // Hex digits are uppercase, and every byte of a multi-byte character is escaped on its own.
  EXPECT_EQ(PercentEscape("广州"), "%E5%B9%BF%E5%B7%9E");
  EXPECT_EQ(PercentEscape("aZ09-_.~"), "aZ09-_.~");
  // Space, '%', '"' and '+' are all escaped, so '+' can never be read as a space.
  EXPECT_EQ(PercentEscape(" %\"+"), "%20%25%22%2B");
  // The length 2 is needed because the embedded NUL would otherwise end the literal.
  EXPECT_EQ(PercentEscape(std::string("\0\xFF", 2)), "%00%FF");
}

TEST(PageNumbers, TenDistinctElevenDigitNumbersStartingWithOne) {
  for (const auto& [province, area] : std::vector<std::pair<std::string, std::string>>{
           {"600101", "755"}, {"600101", "20"}, {"609001", "1001"}, {"600403", "899"}}) {
    // Pages 0, negative and INT_MAX must still give a full page, so the generator has no range
    // check that fails and no overflow that drops numbers.
    for (int page : {1, 2, 7, 999, 1000, 1001, 0, -3, 2147483647}) {
      SCOPED_TRACE(province + "/" + area + "/" + std::to_string(page));
      const std::vector<std::string> numbers = PageNumbers(province, area, page);
      ASSERT_EQ(numbers.size(), 10u);
      for (const std::string& number : numbers) {
        // The pool pass must find each number as exactly one match of itself, which ties the
        // number format to the client's pool pattern.
        EXPECT_EQ(PoolMatches(number), std::vector<std::string>{number});
      }
      EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), 10u);
      // Calling again with the same inputs must give the same page, so any randomness is seeded
      // only by the inputs.
      EXPECT_EQ(PageNumbers(province, area, page), numbers) << "not deterministic";
    }
  }
}

TEST(PageNumbers, EachInputChangesThePage) {
  const auto base = PageNumbers("600101", "755", 7);
  // Changing any one of page, area or province alone must change the page.
  EXPECT_NE(PageNumbers("600101", "755", 8), base);
  EXPECT_NE(PageNumbers("600101", "756", 7), base);
  EXPECT_NE(PageNumbers("600104", "755", 7), base);
}

TEST(PageNumbers, CodesThatAreNotDigitsGiveNoNumbers) {
  for (const auto& [province, area] : std::vector<std::pair<std::string, std::string>>{
           {"-1", "755"}, {"600101", "-1"}, {"-1", "-1"}, {"", "755"}, {"600101", "7a"}}) {
    EXPECT_TRUE(PageNumbers(province, area, 1).empty());
    // The reply for such codes must also hold nothing that the pool pass would take as a number.
    EXPECT_TRUE(PoolMatches(PageReply(province, area, 1)).empty());
  }
}

TEST(PageReply, PoolPatternFindsExactlyThePageNumbersInOrder) {
  for (const std::string province : {"600101", "609001"}) {
    for (const City& city : Cities(province)) {
      // Round-trips the code through stoi, as the client does, so "020" is sent as "20".
      const std::string area = std::to_string(std::stoi(city.area_code));
      // Visits pages 1, 38, 75 and so on up to 988.
      for (int page = 1; page <= 1000; page += 37) {
        const std::string reply = PageReply(province, area, page);
        // Exactly the page's numbers in order: no digit in the rest of the reply may match the
        // pool pattern.
        ASSERT_EQ(PoolMatches(reply), PageNumbers(province, area, page))
            << province << "/" << area << "/" << page;
      }
    }
  }
}

TEST(PageReply, WellFormedJsonWithOtherDigitFields) {
  const std::string reply = PageReply("600101", "755", 7);
  EXPECT_TRUE(ParseRequestFields(reply).has_value());
  EXPECT_NE(reply.find("\"pageIndex\":7,"), std::string::npos);
  for (const std::string& number : PageNumbers("600101", "755", 7)) {
    // Each number must appear wrapped in quotes, that is, as a JSON string.
    EXPECT_NE(reply.find("\"" + number + "\""), std::string::npos) << "not a string value";
  }
  // Digits outside the numbers: page index, counts, prices and a time.
  std::string without_numbers = reply;
  for (const std::string& number : PageNumbers("600101", "755", 7)) {
    // Removes only the first copy of each number. The at-least-ten other digit runs left over are
    // what the pool pattern must skip.
    without_numbers.erase(without_numbers.find(number), number.size());
  }
  EXPECT_GE(AllMatches(without_numbers, std::regex(R"(\d+)")).size(), 10u);
}

// Over a whole scan every lucky list gets entries, none gets most numbers, and
// the other fields add lucky matches only where the page index itself is one.
TEST(PageReply, LuckyShareOverAThousandPagesIsRealistic) {
  // Counts, per lucky list, the numbers that list matches on their own.
  std::vector<int> hits(kLuckyPasses, 0);
  int lucky_numbers = 0;
  int total = 0;
  for (int page = 1; page <= 1000; ++page) {
    // Area "755" over pages 1 to 1000 gives 1000 pages of 10 numbers, so total ends at 10000.
    const std::string reply = PageReply("600101", "755", page);
    for (const std::string& number : PageNumbers("600101", "755", page)) {
      bool any = false;
      for (std::size_t p = 0; p < kLuckyPasses; ++p) {
        const bool hit = !PassMatches(number, p + 1).empty();
        hits[p] += hit;
        any = any || hit;
      }
      lucky_numbers += any;
      ++total;
    }
    for (std::size_t p = 0; p < kLuckyPasses; ++p) {
      std::vector<std::string> expected;
      for (const std::string& number : PageNumbers("600101", "755", page)) {
        if (!PassMatches(number, p + 1).empty()) expected.push_back(number);
      }
      // The echoed page index stands before the numbers.
      if (page == 1000 && p == 0) expected.insert(expected.begin(), "1000");
      // The reply must yield exactly the matches of its numbers, so the other fields add no lucky
      // hits apart from that page index.
      ASSERT_EQ(PassMatches(reply, p + 1), expected) << "page " << page;
    }
  }
  for (std::size_t p = 0; p < hits.size(); ++p) {
    // With total 10000, each list must match more than 500 numbers and fewer than 4000.
    EXPECT_GT(hits[p], total / 20) << "pattern " << p;
    EXPECT_LT(hits[p], total * 2 / 5) << "pattern " << p;
  }
  EXPECT_GT(lucky_numbers, total / 5);
  // More than 2000 and fewer than 7000 numbers may match at least one list.
  EXPECT_LT(lucky_numbers, total * 7 / 10);
}

TEST(FaultReplies, DigitRunAddsOneRunOfExactlyThatLength) {
  const std::string reply = PageReply("600101", "755", 3);
  // Run lengths of 1, 11, 1000 and 1<<20 (1 MiB) digits.
  for (std::size_t digits : {1u, 11u, 1000u, 1u << 20}) {
    const std::string changed = WithDigitRun(reply, digits);
    EXPECT_TRUE(ParseRequestFields(changed).has_value());
    std::size_t longest = 0;
    for (std::size_t i = 0, run = 0; i < changed.size(); ++i) {
      run = std::isdigit(static_cast<unsigned char>(changed[i])) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    // The page's 11-digit numbers stay the longest run until the added run is longer, so the
    // expected length is max(digits, 11).
    EXPECT_EQ(longest, std::max<std::size_t>(digits, 11)) << digits;
    // The reply grows by the digits plus the 12 characters of `,"remark":""`.
    EXPECT_EQ(changed.size(), reply.size() + digits + std::string(R"(,"remark":"")").size());
  }
}

TEST(FaultReplies, NulBytesStandBetweenTheFifthAndSixthNumber) {
  const std::vector<std::string> numbers = PageNumbers("600101", "755", 3);
  const std::string changed = WithNulBytes(PageReply("600101", "755", 3));
  // The two adjacent NUL bytes are found here, and the next line checks the second.
  const std::size_t nul = changed.find('\0');
  ASSERT_NE(nul, std::string::npos);
  EXPECT_EQ(changed[nul + 1], '\0');
  EXPECT_EQ(PoolMatches(changed.substr(0, nul)),
            std::vector<std::string>(numbers.begin(), numbers.begin() + 5));
  // Skips past the NULs, so the rest of the reply must hold exactly numbers six to ten.
  EXPECT_EQ(PoolMatches(changed.substr(changed.find_first_not_of('\0', nul))),
            std::vector<std::string>(numbers.begin() + 5, numbers.end()));
  // Even a page with no numbers gets the NUL bytes.
  EXPECT_NE(WithNulBytes(PageReply("-1", "-1", 3)).find('\0'), std::string::npos);
}

TEST(FaultReplies, BadCityNamesAreBrokenButCodesStay) {
  const std::vector<City> read = CitiesFromReply(CityReplyWithBadNames("600101"));
  const std::vector<City>& cities = Cities("600101");
  ASSERT_EQ(read.size(), cities.size());
  // invalid counts names that are not valid UTF-8. outside_bmp counts valid names that hold a 0xF0
  // lead byte, that is, a 4-byte sequence.
  int invalid = 0, outside_bmp = 0;
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].area_code, cities[i].area_code);
    // Every name is changed, while each code is kept.
    EXPECT_NE(read[i].name, cities[i].name);
    invalid += !ValidUtf8(read[i].name);
    outside_bmp += ValidUtf8(read[i].name) && read[i].name.find('\xF0') != std::string::npos;
  }
  EXPECT_GE(invalid, 3);
  EXPECT_GE(outside_bmp, 2);  // an emoji and a CJK extension B character
}

TEST(FaultReplies, OversizeFrameWrapsTheReply) {
  const std::string reply = PageReply("600101", "755", 3);
  const OversizeFrame frame = OversizeParts(reply);
  // Uses the same head and tail around 100 'x' bytes, so the framing can be checked without
  // building a reply of kOversizeBytes.
  const std::string small =
      frame.head + std::string(100, 'x') + frame.tail;  // the same shape, shorter
  EXPECT_TRUE(ParseRequestFields(small).has_value());
  EXPECT_EQ(PoolMatches(small), PageNumbers("600101", "755", 3));
  // The oversize body must be larger than 64 MiB.
  EXPECT_GT(kOversizeBytes, std::size_t{64} << 20);
}

}  // namespace
}  // namespace vostrel::sim
