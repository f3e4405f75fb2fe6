#include "cli/entry_format.h"

#include <cstdio>

#include "scan/entry_csv.h"
#include "textutil/codepage.h"

namespace vostrel {
namespace {

struct EntryFields {
  std::string number;
  std::string province;
  std::string city;
};

// "match|province|city": the match is digits and no province name holds a
// bar, so the first two bars part the fields and a bar in a city name the
// service sent stays in the city.
EntryFields SplitEntry(const Text& entry) {
  const std::string utf8 = AnsiToUtf8(entry);
  const auto first = utf8.find('|');
  if (first == std::string::npos) return {utf8, {}, {}};
  const auto second = utf8.find('|', first + 1);
  if (second == std::string::npos) return {utf8.substr(0, first), utf8.substr(first + 1), {}};
  return {utf8.substr(0, first), utf8.substr(first + 1, second - first - 1),
          utf8.substr(second + 1)};
}

}  // namespace

std::string PlainUtf8(const Text& text) {
  std::string utf8 = AnsiToUtf8(text);
  for (char& c : utf8) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return utf8;
}

std::string TsvLine(ResultList list, const Text& entry) {
  return std::string(EntryListName(list)) + '\t' + PlainUtf8(entry) + '\n';
}

std::string JsonLine(ResultList list, const Text& entry, int page) {
  const EntryFields fields = SplitEntry(entry);
  return R"({"list":)" + JsonString(EntryListName(list)) + R"(,"number":)" +
         JsonString(fields.number) + R"(,"province":)" + JsonString(fields.province) +
         R"(,"city":)" + JsonString(fields.city) + R"(,"page":)" + std::to_string(page) + "}\n";
}

std::string JsonString(std::string_view utf8) {
  std::string quoted = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

}  // namespace vostrel
