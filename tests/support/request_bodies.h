// The request bodies the service must receive, written out as they cross the
// wire and built here apart from the program's own templates, so that a test
// checks those templates instead of repeating them.
#pragma once

#include <string>
#include <string_view>

namespace vostrel::test {

// The city lookup of `province`.
inline std::string CityLookupBody(std::string_view province) {
  return std::string(R"({"headerInfo": { "functionCode": "getProvinceAndCityCode"},)"
                     R"("requestContent":{"type":1,"provincecode":")")
      .append(province)
      .append(R"(","sessionid":"7b52c09e4f61a3d8c2e07b95f4a16d2c"}})");
}

// The query of page `page` of `province` and `area`.
inline std::string PageQueryBody(std::string_view province, std::string_view area, int page) {
  return std::string(
             R"({"headerInfo": { "functionCode": "queryKingCardNumber"},)"
             R"("requestContent":{"shop":"","sessionid":"7b52c09e4f61a3d8c2e07b95f4a16d2c",)"
             R"("salesprodid":"3A1F9C62B8E47D05F2C9A6B1E83D7F406BC2E95A",)"
             R"("contnumber":"","pageindex":)")
      .append(std::to_string(page))
      .append(R"(,"pagesize":10,"provincecode":")")
      .append(province)
      .append(R"(","areacode":")")
      .append(area)
      .append(R"(","islast":"1"}})");
}

}  // namespace vostrel::test
