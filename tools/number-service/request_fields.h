// The few fields the number service reads from a request body.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vostrel::sim {

// Each field is the first member of that name anywhere in the body, as text:
// a string's decoded value or a number's literal. Absent fields stay empty.
struct RequestFields {
  std::optional<std::string> function_code;
  std::optional<std::string> province_code;
  std::optional<std::string> area_code;
  std::optional<std::string> page_index;
};

// nullopt when the body is not one well-formed JSON value (or nests deeper
// than the service bothers to follow).
std::optional<RequestFields> ParseRequestFields(std::string_view body);

// The page index as a 32-bit integer: a plain integer literal, quoted or not.
std::optional<int> PageNumber(const std::string& page_index);

}  // namespace vostrel::sim
