#include "web/header_lines.h"

#include <optional>

namespace vostrel {
namespace {

struct DefaultHeader {
  const char* searched;
  const char* line;
  bool referer_follows;  // the line's value is the Referer given
};

// In the order in which they are appended.
constexpr DefaultHeader kDefaultHeaders[] = {
    {"Accept:", "Accept: */*", false},
    {"Referer:", "Referer: ", true},
    {"Accept-Language:", "Accept-Language: zh-cn", false},
    {"User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)", false},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded", false},
};

int ColonPosition(const Text& line) { return FindText(line, ":", std::nullopt, false); }

}  // namespace

Text HeaderName(const Text& line) {
  const int colon = ColonPosition(line);
  return colon == -1 ? Text{} : TrimBothEnds(TextLeft(line, colon - 1));
}

Text HeaderValue(const Text& line) {
  const int colon = ColonPosition(line);
  return colon == -1 ? Text{} : TrimBothEnds(TextRight(line, TextLength(line) - colon));
}

void AppendDefaultHeaders(Text& headers, const Text& referer) {
  for (const DefaultHeader& header : kDefaultHeaders) {
    if (FindText(headers, header.searched, std::nullopt, false) != -1) continue;
    const Text line = header.referer_follows ? ConcatText(header.line, referer) : Text{header.line};
    headers = headers.empty() ? line : ConcatText(headers, kCrLf, line);
  }
}

std::vector<HeaderField> HeaderFields(const Text& headers) {
  // A block without CR LF is one piece, so it sets the one header it names.
  std::vector<HeaderField> fields;
  for (const Text& line : SplitText(headers, kCrLf, std::nullopt)) {
    if (line.empty()) continue;
    fields.push_back({HeaderName(line), HeaderValue(line)});
  }
  return fields;
}

}  // namespace vostrel
