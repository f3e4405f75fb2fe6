// The CSV writer on random entries, either way in (code page 936 or UTF-8),
// read back by a strict RFC 4180 reader written here: the header, then per
// entry the list's name and the entry's three fields, each after an
// apostrophe exactly when it starts a formula, and no field read back that a
// spreadsheet program would run.
//
// The reader is written here rather than taken from libcsv: libcsv trims
// spaces and tabs around unquoted fields unless told otherwise and takes a
// lone CR or LF for the end of a record, so it would pass output that a
// strict reader refuses; this one refuses anything but quoted fields, fields
// without quotes or line breaks, commas and CR LF after every record.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "scan/entry_csv.h"
#include "textutil/codepage.h"

namespace vostrel::fuzz {
namespace {

using Record = std::vector<std::string>;

constexpr std::size_t kMaxEntries = 8;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::array<std::string_view, 5> kListNames = {"pool", "3A", "AABB", "ABC", "ABAB"};

// One field from `at`, which ends up on the comma or line end after it.
std::optional<std::string> ReadField(std::string_view document, std::size_t& at) {
  std::string field;
  if (at < document.size() && document[at] == '"') {
    for (++at; at < document.size(); ++at) {
      if (document[at] != '"') {
        field += document[at];
      } else if (document.substr(at, 2) == "\"\"") {
        field += '"';
        ++at;
      } else {
        ++at;
        return field;
      }
    }
    return std::nullopt;  // no closing quote
  }
  for (; at < document.size() && document[at] != ',' && document[at] != '\r'; ++at) {
    if (document[at] == '"' || document[at] == '\n') return std::nullopt;
    field += document[at];
  }
  return field;
}

// Every record ends in CR LF; after a field comes a comma or the record's end.
std::optional<std::vector<Record>> ReadCsv(std::string_view document) {
  std::vector<Record> records;
  Record record;
  for (std::size_t at = 0; at < document.size();) {
    std::optional<std::string> field = ReadField(document, at);
    if (!field) return std::nullopt;
    record.push_back(std::move(*field));
    if (document.substr(at, 1) == ",") {
      ++at;
    } else if (document.substr(at, 2) == "\r\n") {
      at += 2;
      records.push_back(std::move(record));
      record.clear();
    } else {
      return std::nullopt;
    }
  }
  if (!record.empty()) return std::nullopt;  // a comma at the very end
  return records;
}

bool StartsFormula(std::string_view field) {
  if (field.empty()) return false;
  const char first = field.front();
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' ||
         first == '\r';
}

std::string AsWritten(std::string_view field) {
  return (StartsFormula(field) ? "'" : "") + std::string(field);
}

// The list's name, then number, province and the rest as the city.
Record ExpectedRecord(std::size_t list, std::string_view entry) {
  Record record = {std::string(kListNames[list])};
  for (int bars = 0; bars < 2; ++bars) {
    const std::size_t bar = entry.find('|');
    record.push_back(AsWritten(entry.substr(0, bar)));
    entry = bar == std::string_view::npos ? std::string_view() : entry.substr(bar + 1);
  }
  record.push_back(AsWritten(entry));
  return record;
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  const bool code_page = input.TakeFlag();
  const bool mark = input.TakeFlag();
  const std::size_t count = input.TakeByte() % (kMaxEntries + 1);
  std::vector<std::size_t> lists;
  for (std::size_t i = 0; i < count; ++i) lists.push_back(input.TakeByte() % kListNames.size());

  std::string document = EntryCsvHeader(mark ? ByteOrderMark::kWrite : ByteOrderMark::kOmit);
  std::vector<Record> expected = {{"list", "number", "province", "city"}};
  for (const std::size_t list : lists) {
    const Text entry = input.TakeText();
    const auto result_list = static_cast<ResultList>(list);
    if (code_page) {
      document += EntryCsvRecord(result_list, entry);
      expected.push_back(ExpectedRecord(list, AnsiToUtf8(entry)));
    } else {
      AppendEntryCsvRecord(document, result_list, entry);
      expected.push_back(ExpectedRecord(list, entry));
    }
  }

  std::string_view body = document;
  VOSTREL_FUZZ_CHECK(body.starts_with(kByteOrderMark) == mark);
  if (mark) body.remove_prefix(kByteOrderMark.size());
  const std::optional<std::vector<Record>> read = ReadCsv(body);
  VOSTREL_FUZZ_CHECK(read.has_value());
  VOSTREL_FUZZ_CHECK(*read == expected);
  for (const Record& record : *read) {
    for (const std::string& field : record) VOSTREL_FUZZ_CHECK(!StartsFormula(field));
  }
}

}  // namespace vostrel::fuzz
