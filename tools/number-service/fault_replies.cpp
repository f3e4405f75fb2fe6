/*
 * Builds hostile variants of the inventory's replies by editing text. Page-reply variants take a
 * well-formed page reply and return a changed copy: a member added before the outermost closing
 * brace, two NUL bytes after an entry, or a frame for padding. City-reply variants replace the
 * city names, then let CityReplyOf write them unescaped.
 */
#include "fault_replies.h"

#include <array>
#include <functional>

#include "inventory.h"

namespace vostrel::sim {
namespace {

// Adds a member at the end of the reply's outermost object.
std::string WithMember(const std::string& reply, const std::string& member) {
  std::string changed = reply;
  // The last '}' closes the outermost object, since replies end in "]}}", so the member follows
  // "data"; the reply must hold a '}'.
  changed.insert(changed.rfind('}'), "," + member);
  return changed;
}

using NameBreaker = std::function<std::string(const std::string& escaped)>;

// Each city name is percent-escaped UTF-8 made of three-byte characters.
const std::array<NameBreaker, 6>& NameBreakers() {
  static const std::array<NameBreaker, 6> breakers = {
      [](const std::string& n) { return n + "%F0%9F%98%80"; },                    // emoji
      [](const std::string& n) { return n.substr(0, 9) + "%FF" + n.substr(9); },  // stray byte
      [](const std::string& n) { return n.substr(0, n.size() - 3); },             // cut sequence
      [](const std::string& n) { return "%C0%AF" + n; },                          // overlong "/"
      [](const std::string& n) { return n + "%80"; },           // lone continuation
      [](const std::string& n) { return "%F0%A0%80%80" + n; },  // U+20000
  };
  return breakers;
}

}  // namespace

std::string WithDigitRun(const std::string& page_reply, std::size_t digits) {
  std::string run;
  run.reserve(digits);
  // Alternates from '1', e.g. digits 5 gives "12121".
  for (std::size_t i = 0; i < digits; ++i) run += (i % 2 == 0) ? '1' : '2';
  return WithMember(page_reply, "\"remark\":\"" + run + "\"");
}

std::string WithNulBytes(const std::string& page_reply) {
  static const std::string kEntry = "{\"number\":\"";
  static const std::string kNuls(2, '\0');
  std::size_t at = std::string::npos;
  // Each search starts one past the previous hit, so after five rounds at is the fifth entry, or
  // npos when there are fewer.
  for (int n = 0; n < 5; ++n) {
    at = page_reply.find(kEntry, at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) break;
  }
  std::string changed = page_reply;
  if (at == std::string::npos) {
    changed.insert(changed.rfind('}'), kNuls);
  } else {
    // The entry holds no nested object, so the next '}' closes it and the NULs go before the
    // separating comma.
    changed.insert(changed.find('}', at) + 1, kNuls);
  }
  return changed;
}

std::string CityReplyWithBadNames(std::string_view province_code) {
  std::vector<City> cities = Cities(province_code);
  for (std::size_t i = 0; i < cities.size(); ++i) {
    // City i gets breaker i mod 6, so the seventh city (i 6) gets the emoji again; offset 9 and
    // the last three characters are each one whole %XX escape.
    cities[i].name = NameBreakers()[i % NameBreakers().size()](PercentEscape(cities[i].name));
  }
  return CityReplyOf(cities);
}

std::string CityReplyWithFormulaNames(std::string_view province_code) {
  static constexpr std::array<std::string_view, 4> kFormulas = {"=1+2", "@SUM(A1)", "+1", "-2+3"};
  std::vector<City> cities = Cities(province_code);
  for (std::size_t i = 0; i < cities.size(); ++i) {
    // CityReplyOf writes names as given, so they are escaped here: "=1+2" becomes "%3D1%2B2".
    cities[i].name = PercentEscape(kFormulas[i % kFormulas.size()]);
  }
  return CityReplyOf(cities);
}

OversizeFrame OversizeParts(const std::string& page_reply) {
  const std::size_t end = page_reply.rfind('}');
  // The head ends with the padding member's opening quote and the tail starts with its closing
  // quote, followed by the original "}".
  return {page_reply.substr(0, end) + ",\"padding\":\"", "\"" + page_reply.substr(end)};
}

}  // namespace vostrel::sim
