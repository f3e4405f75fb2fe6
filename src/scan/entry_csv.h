// Result-list entries as CSV (RFC 4180) in UTF-8: one record per entry,
// `list,number,province,city`, CR LF after every record, a field in quotes
// when it holds a comma, a quote or a line break (its quotes doubled). A
// field that starts with = + - @ TAB or CR, which a spreadsheet program would
// run as a formula, is written after an apostrophe ("=1+2" as '=1+2), inside
// the quotes when it needs them; numbers never start so.
#pragma once

#include <string>
#include <string_view>

#include "controls/window_controls.h"
#include "textutil/text.h"

namespace vostrel {

// Spreadsheet programs read a file as UTF-8 only when it starts with one.
enum class ByteOrderMark { kOmit, kWrite };

// pool, 3A, AABB, ABC, ABAB: the list's name in the `list` column.
std::string_view EntryListName(ResultList list);

// The header record, after the UTF-8 byte-order mark when asked for.
std::string EntryCsvHeader(ByteOrderMark mark);

// The record of an entry in code page 936.
std::string EntryCsvRecord(ResultList list, const Text& entry);

// Appends the record of an entry already in UTF-8, so that a long export
// grows one string. The entry is split at its first two bars: number,
// province, and everything after the second bar (a bar included) as the
// city; a missing field is empty.
void AppendEntryCsvRecord(std::string& out, ResultList list, std::string_view utf8_entry);

}  // namespace vostrel
