// Replies of the simulated number service, built from the city table and from a
// fixed hash of the page's inputs.
#include "inventory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace vostrel::sim {
namespace {

// The cast in DrawNumber relies on kTriple through kRepeatedPair being 1 to 4 in this order.
enum class Lucky { kNone, kTriple, kDoublePairs, kStraight, kRepeatedPair };

struct DrawnNumber {
  std::string digits;
  Lucky lucky = Lucky::kNone;
};

constexpr std::size_t kPageSize = 10;
constexpr int kLuckyPercent = 25;
// Segments of the operator whose cards the service sells.
constexpr std::array<const char*, 10> kPrefixes = {"130", "131", "132", "155", "156",
                                                   "166", "175", "176", "185", "186"};
constexpr std::array<const char*, 14> kStraights = {"123", "234", "345", "456", "567",
                                                    "678", "789", "987", "876", "765",
                                                    "654", "543", "432", "321"};

// splitmix64's finaliser: spreads every input bit over the whole word.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Hashes "province|area|page", so ("1","23") and ("12","3") give different seeds; Mix then spreads
// the hash.
std::uint64_t PageSeed(std::string_view province, std::string_view area, int page) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (char c : std::string(province) + '|' + std::string(area) + '|' + std::to_string(page)) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
  return Mix(hash);
}

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The lowest decimal digit of value.
char Digit(std::uint64_t value) { return static_cast<char>('0' + value % 10); }

// Three or four digits that make the number land in one lucky list.
std::string LuckyCore(Lucky kind, std::uint64_t h) {
  const char a = Digit(h);
  // Adds 1 to 9 to a's digit, which never comes back to it mod 10: h 47 gives a '7' and 7+1+4 =
  // 12, so b '2'.
  const char b = Digit(h % 10 + 1 + (h / 10) % 9);  // never equal to a
  switch (kind) {
    case Lucky::kTriple:
      return {a, a, a};
    case Lucky::kDoublePairs:
      return {a, a, b, b};
    case Lucky::kStraight:
      return kStraights[(h / 100) % kStraights.size()];
    case Lucky::kRepeatedPair:
      return {a, b, a, b};
    case Lucky::kNone:
      break;
  }
  return {};
}

DrawnNumber DrawNumber(std::uint64_t h) {
  // Three prefix digits chosen by h, then eight digits of the mixed h, lowest first, make eleven.
  DrawnNumber drawn{kPrefixes[h % kPrefixes.size()], Lucky::kNone};
  h = Mix(h);
  for (int i = 0; i < 8; ++i, h /= 10) drawn.digits += Digit(h);
  h = Mix(h);
  // h % 100 below 25 makes about a quarter of the draws lucky.
  if (static_cast<int>(h % 100) < kLuckyPercent) {
    drawn.lucky = static_cast<Lucky>(1 + (h / 100) % 4);
    const std::string core = LuckyCore(drawn.lucky, Mix(h));
    // The core lands after the three-digit segment, where the patterns look.
    const std::size_t offset = 3 + (h / 1000) % (8 - core.size() + 1);
    drawn.digits.replace(offset, core.size(), core);
  }
  return drawn;
}

std::vector<DrawnNumber> DrawPage(std::string_view province, std::string_view area, int page) {
  std::vector<DrawnNumber> numbers;
  // A code with any non-digit, such as "-1", or an empty one gives an empty page.
  if (!IsDigits(province) || !IsDigits(area)) return numbers;
  const std::uint64_t seed = PageSeed(province, area, page);
  // Draws until ten distinct numbers are found; a repeat is skipped and the next i gives a fresh
  // draw.
  for (std::uint64_t i = 0; numbers.size() < kPageSize; ++i) {
    DrawnNumber drawn = DrawNumber(Mix(seed ^ Mix(i)));
    const bool repeated = std::any_of(numbers.begin(), numbers.end(), [&](const DrawnNumber& n) {
      return n.digits == drawn.digits;
    });
    if (!repeated) numbers.push_back(std::move(drawn));
  }
  return numbers;
}

// The price class of a number, as the service lists it: lucky numbers cost more.
const char* Prestore(Lucky kind) {
  switch (kind) {
    case Lucky::kTriple:
      return "\"numLevel\":\"3\",\"prestore\":\"300\"";
    case Lucky::kNone:
      return "\"numLevel\":\"0\",\"prestore\":\"50\"";
    // Covers kDoublePairs, kStraight and kRepeatedPair.
    default:
      return "\"numLevel\":\"2\",\"prestore\":\"200\"";
  }
}

// Separated fields keep the date's digits out of any long run.
std::string ReplyTime(std::uint64_t seed) {
  char text[32];
  // Day 1 to 28, hour 8 to 17, minute and second 0 to 59, all from the seed, so a page's reply
  // time never changes.
  std::snprintf(text, sizeof text, "2024-06-%02d %02d:%02d:%02d", static_cast<int>(seed % 28 + 1),
                static_cast<int>(seed / 28 % 10 + 8), static_cast<int>(seed / 280 % 60),
                static_cast<int>(seed / 16800 % 60));
  return text;
}

}  // namespace

std::string PercentEscape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // The cast keeps bytes above 0x7F valid for isalnum.
    if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      escaped += c;
    } else {
      // A space (0x20) becomes "%20".
      escaped += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
    }
  }
  return escaped;
}

std::string CityReplyOf(const std::vector<City>& escaped_cities) {
  std::string reply = R"({"resultCode":"0000","resultMsg":"success","data":{"cityList":[)";
  for (std::size_t i = 0; i < escaped_cities.size(); ++i) {
    if (i > 0) reply += ',';
    reply += R"({"areaName":")" + escaped_cities[i].name + R"(","areaCode":")" +
             escaped_cities[i].area_code + R"(","sortNo":)" + std::to_string(i + 1) + '}';
  }
  return reply + "]}}";
}

std::string CityReply(std::string_view province_code) {
  std::vector<City> escaped = Cities(province_code);
  // Escaped here because CityReplyOf writes names as given.
  for (City& city : escaped) city.name = PercentEscape(city.name);
  return CityReplyOf(escaped);
}

std::vector<std::string> PageNumbers(std::string_view province_code, std::string_view area_code,
                                     int page) {
  std::vector<std::string> numbers;
  for (DrawnNumber& drawn : DrawPage(province_code, area_code, page)) {
    numbers.push_back(std::move(drawn.digits));
  }
  return numbers;
}

std::string PageReply(std::string_view province_code, std::string_view area_code, int page) {
  const std::vector<DrawnNumber> numbers = DrawPage(province_code, area_code, page);
  std::string reply = R"({"resultCode":"0000","resultMsg":"success","rspTime":")" +
                      ReplyTime(PageSeed(province_code, area_code, page)) +
                      R"(","data":{"pageIndex":)" + std::to_string(page) +
                      R"(,"pageSize":10,"totalCount":)" + (numbers.empty() ? "0" : "9999") +
                      R"(,"numberList":[)";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) reply += ',';
    // Each entry holds the number then its price fields, ending at '}'; WithNulBytes relies on
    // that closing brace.
    reply += R"({"number":")" + numbers[i].digits + "\"," + Prestore(numbers[i].lucky) + '}';
  }
  return reply + "]}}";
}

}  // namespace vostrel::sim
