#include "region/city_lookup.h"

#include "regex/regex_object.h"
#include "service/service.h"
#include "textutil/url_decode.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

constexpr char kProvinceCodePlaceholder[] = "@1";

// The service reads this body byte for byte; "@1" stands for the province code.
const Text& CityRequestTemplate() {
  static const Text request =
      ConcatText(R"({"headerInfo": { "functionCode": "getProvinceAndCityCode"},)"
                 R"("requestContent":{"type":1,"provincecode":"@1","sessionid":")",
                 kSessionId, R"("}})");
  return request;
}

// Each city is a name member directly followed by its code member.
constexpr char kCityPattern[] = R"re(areaName":"(.*?)","areaCode":"(\d*).*?)re";

}  // namespace

void LoadCities(WindowControls& controls, const Text& endpoint, int* status,
                const std::atomic<bool>* abort) {
  RegexObject regex;
  controls.ClearCombo(Combo::组合_市);
  const std::int32_t province =
      controls.ComboItemValue(Combo::组合_省, controls.ComboSelection(Combo::组合_省));
  const Text body = ReplaceSubtext(CityRequestTemplate(), kProvinceCodePlaceholder,
                                   ToText(province), /*start=*/{}, /*count=*/{},
                                   /*case_sensitive=*/true);
  WebRequestOptions post;  // every other argument left out: the defaults apply
  post.method = kMethodPost;
  post.body_text = body;
  post.status = status;
  post.abort = abort;
  const Bytes reply = WebRequest(endpoint, post);
  regex.Create(kCityPattern, UrlDecode(ToText(reply), true));
  const int count = regex.MatchCount();
  for (int i = 1; i <= count; ++i) {
    controls.AddComboItem(Combo::组合_市, regex.SubMatchText(i, 1),
                          ToInt(regex.SubMatchText(i, 2)));
  }
  controls.SetComboSelection(Combo::组合_市, 0);
}

}  // namespace vostrel
