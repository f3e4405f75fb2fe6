/*
 * Tests ProvinceTable, a fixed province text in code page 936, and LoadProvinces, which fills the
 * province combo from that table and then loads the first province's cities. kRows lists every
 * name in UTF-8 together with its code. The tests convert each name to code page 936 before
 * comparing, and a LoopbackService answers the city request that LoadProvinces makes.
 */
#include "region/province_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fake_controls.h"
#include "loopback_service.h"
#include "textutil/codepage.h"

namespace vostrel {
namespace {

using test::ComboItem;
using test::FakeControls;
using test::LoopbackService;

// The name stays in UTF-8 and is converted only when it is compared.
struct Row {
  std::u8string_view name;
  std::int32_t code;
};

// Written out independently of the production table.
const std::vector<Row> kRows = {
    {u8"广东省", 600101},           {u8"上海市", 600102},
    {u8"江苏省", 600103},           {u8"浙江省", 600104},
    {u8"福建省", 600105},           {u8"四川省", 600201},
    {u8"湖北省", 600202},           {u8"湖南省", 600203},
    {u8"陕西省", 600204},           {u8"云南省", 600205},
    {u8"安徽省", 600301},           {u8"广西壮族自治区", 600302},
    {u8"新疆维吾尔自治区", 600303}, {u8"重庆市", 600304},
    {u8"江西省", 600305},           {u8"甘肃省", 600401},
    {u8"贵州省", 600402},           {u8"海南省", 600403},
    {u8"宁夏回族自治区", 600404},   {u8"青海省", 600405},
    {u8"西藏自治区", 600406},       {u8"北京", 609001},
    {u8"天津市", 609902},           {u8"山东省", 609903},
    {u8"河南省", 609904},           {u8"辽宁省", 609905},
    {u8"河北省", 609906},           {u8"山西省", 609907},
    {u8"内蒙古自治区", 609908},     {u8"吉林省", 609909},
    {u8"黑龙江省", 609910},
};

// Reinterprets the UTF-8 bytes as chars and converts them to code page 936 Text.
Text Ansi(std::u8string_view utf8) {
  return Utf8ToAnsi(Text(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

TEST(ProvinceTableTest, IsTheJoinedRowsIn716BytesOfCodePage936) {
  std::vector<Text> pieces;
  // Each row becomes A=name,B=code. The rows are joined with the separator below, and the text
  // ends with a closing quote, brace and bracket, with no opener before the first row.
  for (const Row& row : kRows) pieces.push_back("A=" + Ansi(row.name) + ",B=" + ToText(row.code));
  Text expected = pieces.front();
  for (std::size_t i = 1; i < pieces.size(); ++i) expected += "\"},{\"" + pieces[i];
  expected += "\"}]";

  // Pinning the length first makes a conversion or join error fail here, before the content
  // comparison.
  ASSERT_EQ(expected.size(), 716u);
  EXPECT_EQ(ProvinceTable(), expected);
  // 北京 in code page 936, not in UTF-8.
  EXPECT_NE(ProvinceTable().find("A=\xB1\xB1\xBE\xA9,B=609001\"}"), Text::npos);
}

TEST(ProvinceTableTest, LoadProvincesFillsTheComboInTableOrderThenLoadsCities) {
  LoopbackService service;
  service.SetReply(R"([{"areaName":"Guangzhou","areaCode":"200"}])");
  FakeControls controls;
  // The stale item must be replaced, not kept ahead of the table's rows.
  controls.AddComboItem(Combo::组合_省, "stale", 1);

  LoadProvinces(controls, service.endpoint());

  // The whole list, so the long names (rows 12, 13, 19, 21, 29) are checked whole.
  std::vector<ComboItem> expected;
  for (const Row& row : kRows) expected.push_back({Ansi(row.name), row.code});
  EXPECT_EQ(controls.Items(Combo::组合_省), expected);
  EXPECT_EQ(controls.ComboSelection(Combo::组合_省), 0);
  EXPECT_EQ(controls.ComboItemText(Combo::组合_省, 0), Ansi(u8"广东省"));
  // Index 21, counting from 0 in kRows, is 北京, whose code is 609001.
  EXPECT_EQ(controls.ComboItemValue(Combo::组合_省, 21), 609001);

  // The cities of the first province were asked for and filled in.
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The single request names the first province, which is the one selected, as a quoted JSON
  // member.
  EXPECT_NE(requests[0].body.find(R"("provincecode":"600101")"), std::string::npos);
  EXPECT_EQ(controls.Items(Combo::组合_市), (std::vector<ComboItem>{{"Guangzhou", 200}}));
  EXPECT_EQ(controls.ComboSelection(Combo::组合_市), 0);
}

}  // namespace
}  // namespace vostrel
