// The number inventory that the simulated number service offers: the cities of
// each province and, for a province and a city, pages of ten phone numbers.
//
// Everything here is a pure function of its arguments, so tests of other modules
// link this library to compute what the service answers. Texts are plain UTF-8;
// codes are the decimal texts that the client sends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vostrel::sim {

struct City {
  std::string name;       // UTF-8
  std::string area_code;  // digits as the service writes them, possibly with a leading zero
};

// The 31 province codes, in the order of the client's province table.
const std::vector<std::string>& ProvinceCodes();

// The cities of a province in reply order; empty for an unknown code.
const std::vector<City>& Cities(std::string_view province_code);

// Every byte outside A-Z a-z 0-9 - _ . ~ as an upper-case %XX escape.
std::string PercentEscape(std::string_view bytes);

// The reply body for "getProvinceAndCityCode": a JSON object whose city list
// holds, per city, the percent-escaped areaName member directly followed by its
// areaCode member. An unknown province gives an empty list.
std::string CityReply(std::string_view province_code);

// The same reply for a given list whose names are already escaped (or broken
// on purpose): the names are written as they are.
std::string CityReplyOf(const std::vector<City>& escaped_cities);

// Ten distinct 11-digit numbers beginning with 1 for the page, the same on every
// call; about a quarter of them carry a lucky pattern on purpose. Empty when
// either code is not a plain digit text (for example "-1").
std::vector<std::string> PageNumbers(std::string_view province_code, std::string_view area_code,
                                     int page);

// The reply body for "queryKingCardNumber": a JSON object holding the page's
// numbers as string values in order, among other fields with digits. No other
// place in it holds a 1 followed by ten digits, so the numbers are exactly what
// "1\d{10}" finds. The page index is echoed as a bare number, so from page 1000
// on a reply may hold one more lucky-pattern match of its own ("1000").
std::string PageReply(std::string_view province_code, std::string_view area_code, int page);

}  // namespace vostrel::sim
