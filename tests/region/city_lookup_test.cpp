/*
 * Tests LoadCities, which posts a form request naming the selected province to a service and fills
 * the city combo from the reply. Each test drives it against a LoopbackService, which records
 * every request it receives and answers with a reply set in advance, and a FakeControls holding
 * the combo boxes. The tests check three things: the request that is sent, how many kinds of reply
 * are parsed into city items, and what the combo holds after a failure, an abort or a second run.
 * A hook set with SetOnRequest runs while the request is still open, so a test can act in the
 * middle of a lookup.
 */
#include "region/city_lookup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "case_name.h"
#include "fake_controls.h"
#include "loopback_port.h"
#include "loopback_service.h"
#include "request_bodies.h"
#include "service/service.h"
#include "textutil/codepage.h"
#include "wait_for.h"

namespace vostrel {
namespace {

using namespace std::string_literals;
using test::ComboItem;
using test::FakeControls;
using test::LoopbackService;

// Copies the bytes of a UTF-8 literal into a std::string as they are, with no transcoding, because
// char8_t strings do not convert to std::string implicitly.
std::string Utf8(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

class CityLookupTest : public ::testing::Test {
 protected:
  // The one province item is converted to code page 936 and selected at index 0, so LoadCities
  // finds a selected province whose value, 600101, it can post.
  void SelectGuangdong() {
    controls_.AddComboItem(Combo::组合_省, Utf8ToAnsi(Utf8(u8"广东省")), 600101);
    controls_.SetComboSelection(Combo::组合_省, 0);
  }

  LoopbackService service_;
  FakeControls controls_;
};

TEST_F(CityLookupTest, PostsTheTemplateWithTheSelectedProvinceCode) {
  struct Case {
    bool province_selected;
    std::string code;
  };
  // When no province is selected, the posted code is expected to be "-1".
  for (const Case& c : {Case{true, "600101"}, Case{false, "-1"}}) {
    SCOPED_TRACE(c.code);
    // The fixture lives through both passes, so the province combo is cleared first; otherwise the
    // second pass would still see the first pass's selection.
    controls_.ClearCombo(Combo::组合_省);
    if (c.province_selected) SelectGuangdong();
    // The service keeps the requests of earlier passes, so the count is taken before the call, and
    // exactly one new request is expected from it.
    const std::size_t before = service_.requests().size();

    LoadCities(controls_, service_.endpoint());

    const auto requests = service_.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const test::ReceivedRequest& sent = requests.back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, kServicePath);
    EXPECT_EQ(sent.content_type, "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.body, test::CityLookupBody(c.code));
  }
}

// A single reply body and the cities it should yield. PrintTo puts the case name into gtest's
// output in place of the whole struct.
struct ReplyCase {
  const char* name;
  std::string reply;
  std::vector<ComboItem> cities;  // names in UTF-8 here, compared in code page 936

  friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
};

class CityReplyTest : public CityLookupTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(CityReplyTest, FillsTheCitiesInReplyOrderAndSelectsTheFirst) {
  SelectGuangdong();
  service_.SetReply(GetParam().reply);

  LoadCities(controls_, service_.endpoint());

  std::vector<ComboItem> expected;
  // The combo holds names in code page 936, so each expected UTF-8 name is converted before the
  // lists are compared.
  for (const ComboItem& city : GetParam().cities)
    expected.push_back({Utf8ToAnsi(city.text), city.value});
  EXPECT_EQ(controls_.Items(Combo::组合_市), expected);
  // With at least one city the first is selected; with none the selection is -1.
  EXPECT_EQ(controls_.ComboSelection(Combo::组合_市), expected.empty() ? -1 : 0);
}

// Worked replies. Percent escapes are decoded as UTF-8 whether their hex digits are upper or lower
// case. In the third case even the braces, quotes and colons are escaped, so decoding must come
// before the members are found. The code "0755" becomes 755 and an empty code becomes 0. Member
// names match in any case. The s suffix keeps the embedded zero byte inside the std::string, yet
// only the city before that byte is expected. The last two cases expect an empty combo.
const ReplyCase kReplyCases[] = {
    {"TwoConsecutiveCities",
     R"({"list":[{"areaName":"Shenzhen","areaCode":"755"},{"areaName":"Guangzhou","areaCode":"200"}]})",
     {{"Shenzhen", 755}, {"Guangzhou", 200}}},
    {"PercentEscapedUtf8Names",
     R"([{"areaName":"%E5%B9%BF%E5%B7%9E","areaCode":"200"},)"
     R"({"areaName":"%e6%b7%b1%e5%9c%b3","areaCode":"755"}])",
     {{Utf8(u8"广州"), 200}, {Utf8(u8"深圳"), 755}}},
    {"EscapedPunctuationDecodedBeforeMatching",
     "%7B%22areaName%22%3A%22%E5%8C%97%E4%BA%AC%22%2C%22areaCode%22%3A%22100%22%7D",
     {{Utf8(u8"北京"), 100}}},
    {"UnescapedUtf8Name",
     Utf8(u8R"({"areaName":"深圳","areaCode":"755"})"),
     {{Utf8(u8"深圳"), 755}}},
    {"LeadingZeroDropped", R"({"areaName":"Shenzhen","areaCode":"0755"})", {{"Shenzhen", 755}}},
    {"EmptyCodeIsZero", R"({"areaName":"Nowhere","areaCode":""})", {{"Nowhere", 0}}},
    {"MemberNamesInAnyCase", R"({"AREANAME":"Zhuhai","AreaCode":"756"})", {{"Zhuhai", 756}}},
    {"ZeroByteEndsTheReply",
     "{\"areaName\":\"Shenzhen\",\"areaCode\":\"755\"}\0{\"areaName\":\"Zhuhai\",\"areaCode\":\"756\"}"s,
     {{"Shenzhen", 755}}},
    {"NoCity", R"({"result":"0","list":[]})", {}},
    {"EmptyReply", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Replies, CityReplyTest, ::testing::ValuesIn(kReplyCases),
                         test::CaseName());

TEST_F(CityLookupTest, UnreachableServiceLeavesNoCity) {
  SelectGuangdong();
  // A stale, selected city shows that a failed lookup still clears the combo.
  controls_.AddComboItem(Combo::组合_市, "stale", 1);
  controls_.SetComboSelection(Combo::组合_市, 0);
  const test::RefusingPort refusing = test::HoldRefusingPort();
  ASSERT_GT(refusing.port, 0);
  // Starting from -1 proves that LoadCities wrote the status itself.
  int status = -1;

  LoadCities(controls_, ConcatText("http://127.0.0.1:", ToText(refusing.port), kServicePath),
             &status);

  EXPECT_TRUE(controls_.Items(Combo::组合_市).empty());
  EXPECT_EQ(controls_.ComboSelection(Combo::组合_市), -1);
  EXPECT_EQ(status, 0);  // no reply came
}

// The lookup's request is abandoned as soon as the abort flag is set, however
// long the service would take; the box stays empty as after a failed request.
TEST_F(CityLookupTest, AnAbortAbandonsTheLookupAtOnce) {
  SelectGuangdong();
  std::atomic<bool> abort{false};
  std::atomic<bool> released{false};
  // The reply comes after 10 s, before the 15 s stall limit: only the abort
  // can end the lookup without the city.
  service_.SetOnRequest([&] {
    abort = true;  // the request is under way: abort it
    // Holds the reply back for up to 10 s or until the test sets released.
    test::WaitFor([&] { return released.load(); }, std::chrono::seconds(10));
  });
  service_.SetReply(R"([{"areaName":"Shenzhen","areaCode":"755"}])");
  int status = -1;

  // The abort flag is set from the server's handler, so it is raised while this request is in
  // flight.
  LoadCities(controls_, service_.endpoint(), &status, &abort);
  // Lets the server's handler return at once instead of waiting out its full 10 s after the lookup
  // has ended.
  released = true;

  EXPECT_TRUE(controls_.Items(Combo::组合_市).empty());
  EXPECT_EQ(controls_.ComboSelection(Combo::组合_市), -1);
  EXPECT_EQ(status, 0);
}

// A caller that finds no city tells an empty list from a failed request by
// the status of the lookup's own request.
TEST_F(CityLookupTest, ReportsTheStatusOfItsOwnRequest) {
  SelectGuangdong();
  // An empty list and a one-city list both come back with status 200. That is how this status
  // differs from the 0 of a request that got no reply.
  for (const char* reply : {R"({"list":[]})", R"([{"areaName":"Shenzhen","areaCode":"755"}])"}) {
    SCOPED_TRACE(reply);
    service_.SetReply(reply);
    int status = -1;

    LoadCities(controls_, service_.endpoint(), &status);

    EXPECT_EQ(status, 200);
  }
  EXPECT_EQ(service_.requests().size(), 2u);
}

TEST_F(CityLookupTest, EmptiesTheCitiesBeforeTheRequest) {
  SelectGuangdong();
  controls_.AddComboItem(Combo::组合_市, "stale", 1);
  // The non-empty starting value proves that the hook ran; if the hook never ran, the empty check
  // would fail.
  std::vector<ComboItem> during_request{{"not observed", 0}};
  // The hook runs on the server thread while LoadCities waits, so it captures the city combo as it
  // was during the request.
  service_.SetOnRequest([&] { during_request = controls_.Items(Combo::组合_市); });

  LoadCities(controls_, service_.endpoint());

  EXPECT_TRUE(during_request.empty());
}

TEST_F(CityLookupTest, RunningTwiceSendsTheSameRequestAndRebuildsTheSameList) {
  SelectGuangdong();
  service_.SetReply(
      R"([{"areaName":"Shenzhen","areaCode":"755"},{"areaName":"Zhuhai","areaCode":"756"}])");
  const std::vector<ComboItem> cities{{"Shenzhen", 755}, {"Zhuhai", 756}};

  LoadCities(controls_, service_.endpoint());
  EXPECT_EQ(controls_.Items(Combo::组合_市), cities);
  // Moving the selection to index 1 shows that the second run resets it to 0.
  controls_.SetComboSelection(Combo::组合_市, 1);
  LoadCities(controls_, service_.endpoint());

  EXPECT_EQ(controls_.Items(Combo::组合_市), cities);
  EXPECT_EQ(controls_.ComboSelection(Combo::组合_市), 0);
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Both runs are expected to post identical bodies.
  EXPECT_EQ(requests[0].body, requests[1].body);
}

}  // namespace
}  // namespace vostrel
