// Reading service replies in tests the way the client does.
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace vostrel::test {

// Every non-overlapping match, left to right, as a global regex search gives them.
inline std::vector<std::string> AllMatches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> matches;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    matches.push_back(it->str());
  }
  return matches;
}

// %XX escapes undone; anything else kept as it is.
inline std::string PercentDecode(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace vostrel::test
