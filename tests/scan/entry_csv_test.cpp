/*
 * Tests the CSV export of list entries. EntryCsvRecord takes an entry in code page 936 in the form
 * number|province|city and returns a UTF-8 record that starts with the list's column name.
 * AppendEntryCsvRecord writes the same record for an entry already in UTF-8 onto a growing string.
 * EntryCsvHeader gives the header line, optionally preceded by a byte order mark.
 */
#include "scan/entry_csv.h"

#include <gtest/gtest.h>

#include <string>

#include "textutil/codepage.h"

namespace vostrel {
namespace {

struct RecordCase {
  const char* entry;   // UTF-8, converted to code page 936 before it is written
  const char* record;  // UTF-8
};

void PrintTo(const RecordCase& row, std::ostream* out) { *out << row.entry; }

class EntryCsvRecordTest : public ::testing::TestWithParam<RecordCase> {};

// Only the first two bars split the entry; any further bars stay inside the city field. Missing
// fields come out empty.
TEST_P(EntryCsvRecordTest, SplitsAtTheFirstTwoBarsAndQuotesWhatNeedsIt) {
  const RecordCase& row = GetParam();
  EXPECT_EQ(EntryCsvRecord(ResultList::列表_号池, Utf8ToAnsi(row.entry)), row.record);
}

// A field containing a comma, a double quote, CR or LF is wrapped in quotes, with each inner quote
// doubled. For example, A,"B"|C becomes "A,""B""|C". A comma in the number field is quoted the
// same way.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryCsvRecordTest,
    ::testing::Values(RecordCase{"13800138000|广东省|深圳市", "pool,13800138000,广东省,深圳市\r\n"},
                      RecordCase{"10000000000|广东省|", "pool,10000000000,广东省,\r\n"},
                      RecordCase{"10000000000||", "pool,10000000000,,\r\n"},
                      RecordCase{"10000000000|广东省", "pool,10000000000,广东省,\r\n"},
                      RecordCase{"10000000000", "pool,10000000000,,\r\n"},
                      RecordCase{"", "pool,,,\r\n"},
                      RecordCase{"1|省|东区|西区", "pool,1,省,东区|西区\r\n"},
                      RecordCase{"1|省|甲,乙", "pool,1,省,\"甲,乙\"\r\n"},
                      RecordCase{"1|省|A,\"B\"|C", "pool,1,省,\"A,\"\"B\"\"|C\"\r\n"},
                      RecordCase{"1|省|\"", "pool,1,省,\"\"\"\"\r\n"},
                      RecordCase{"1|省|a\r\nb", "pool,1,省,\"a\r\nb\"\r\n"},
                      RecordCase{"1|省|a\nb", "pool,1,省,\"a\nb\"\r\n"},
                      RecordCase{"1|省|a\rb", "pool,1,省,\"a\rb\"\r\n"},
                      RecordCase{"1,2|省|市", "pool,\"1,2\",省,市\r\n"},
                      // 亅 is 0x81 0x7C in code page 936: its second byte is a bar's.
                      RecordCase{"1|亅|亅市", "pool,1,亅,亅市\r\n"}));

// A field that a spreadsheet program would run as a formula, on both ways in:
// an entry in code page 936 and one already in UTF-8.
class EntryCsvFormulaTest : public ::testing::TestWithParam<RecordCase> {};

// Both the code-page-936 path and the UTF-8 append path must give the same record.
TEST_P(EntryCsvFormulaTest, WritesAFieldThatStartsAFormulaAfterAnApostrophe) {
  const RecordCase& row = GetParam();
  EXPECT_EQ(EntryCsvRecord(ResultList::列表_号池, Utf8ToAnsi(row.entry)), row.record);
  std::string appended;
  AppendEntryCsvRecord(appended, ResultList::列表_号池, row.entry);
  EXPECT_EQ(appended, row.record);
}

// A field starting with =, @, +, - or a tab gains a leading apostrophe. For CR then =, the
// apostrophe is added and the field is also quoted because it contains CR. Fields starting with a
// space, an apostrophe, a quote or a digit (1-2=3) are written unchanged.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryCsvFormulaTest,
    ::testing::Values(
        RecordCase{"1|省|=1+2", "pool,1,省,'=1+2\r\n"},
        RecordCase{"1|省|@SUM(A1)", "pool,1,省,'@SUM(A1)\r\n"},
        RecordCase{"1|省|+1", "pool,1,省,'+1\r\n"}, RecordCase{"1|省|-2+3", "pool,1,省,'-2+3\r\n"},
        RecordCase{"1|省|\t=1", "pool,1,省,'\t=1\r\n"},
        RecordCase{"1|省|\r=1", "pool,1,省,\"'\r=1\"\r\n"},
        RecordCase{"1|省|=HYPERLINK(\"h\",\"x\")|y",
                   "pool,1,省,\"'=HYPERLINK(\"\"h\"\",\"\"x\"\")|y\"\r\n"},
        RecordCase{"=1|+省|-市", "pool,'=1,'+省,'-市\r\n"},
        RecordCase{"1|省|\"=1\"", "pool,1,省,\"\"\"=1\"\"\"\r\n"},
        RecordCase{"1|省| =1", "pool,1,省, =1\r\n"}, RecordCase{"1|省|'=1", "pool,1,省,'=1\r\n"},
        RecordCase{"1|省|1-2=3", "pool,1,省,1-2=3\r\n"}, RecordCase{"1||", "pool,1,,\r\n"},
        RecordCase{"13800138000|广东省|深圳市", "pool,13800138000,广东省,深圳市\r\n"}));

// Each list writes its own name in the first column.
TEST(EntryCsvTest, NamesEachListInItsColumn) {
  const std::pair<ResultList, const char*> rows[] = {
      {ResultList::列表_号池, "pool,1,p,c\r\n"},     {ResultList::列表_全段3A, "3A,1,p,c\r\n"},
      {ResultList::列表_全段AABB, "AABB,1,p,c\r\n"}, {ResultList::列表_全段ABC, "ABC,1,p,c\r\n"},
      {ResultList::列表_全段ABAB, "ABAB,1,p,c\r\n"},
  };
  for (const auto& [list, record] : rows) EXPECT_EQ(EntryCsvRecord(list, "1|p|c"), record);
}

TEST(EntryCsvTest, HeaderStartsWithTheByteOrderMarkOnlyWhenAsked) {
  EXPECT_EQ(EntryCsvHeader(ByteOrderMark::kOmit), "list,number,province,city\r\n");
  // With kWrite the header is preceded by the UTF-8 byte order mark bytes.
  EXPECT_EQ(EntryCsvHeader(ByteOrderMark::kWrite), "\xEF\xBB\xBFlist,number,province,city\r\n");
}

// The header is written once, and each appended UTF-8 entry adds one CRLF-terminated record,
// quoted where it contains a comma.
TEST(EntryCsvTest, AppendingUtf8EntriesGrowsOneDocument) {
  std::string csv = EntryCsvHeader(ByteOrderMark::kOmit);
  AppendEntryCsvRecord(csv, ResultList::列表_全段3A, "10000000000|广东省|深圳市");
  AppendEntryCsvRecord(csv, ResultList::列表_全段ABAB, "10101010101|广东省|东,西");
  EXPECT_EQ(csv,
            "list,number,province,city\r\n"
            "3A,10000000000,广东省,深圳市\r\n"
            "ABAB,10101010101,广东省,\"东,西\"\r\n");
}

}  // namespace
}  // namespace vostrel
