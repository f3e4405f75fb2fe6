// Reply bodies of a misbehaving number service, for tests that must know what
// a hostile reply holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vostrel::sim {

// Size of the oversized page reply: over a 64 MiB cap by 1 MiB.
inline constexpr std::size_t kOversizeBytes = (std::size_t{65}) << 20;

// The page reply with one more member holding a run of `digits` digits ("1212…").
std::string WithDigitRun(const std::string& page_reply, std::size_t digits);

// The page reply with two NUL bytes after the entry of its fifth number (or
// before its end when it has fewer): numbers 1-5 stand before them, 6-10 after.
std::string WithNulBytes(const std::string& page_reply);

// The city reply of the province with its names broken in turn: invalid UTF-8
// (a stray byte, a cut sequence, an overlong form, a lone continuation byte) or
// characters that code page 936 lacks (an emoji, a CJK extension B character).
// Area codes stay as they are.
std::string CityReplyWithBadNames(std::string_view province_code);

// The city reply of the province with its names, in turn, as spreadsheet
// formulas: =1+2, @SUM(A1), +1, -2+3. Area codes stay as they are.
std::string CityReplyWithFormulaNames(std::string_view province_code);

// The first part and the last part of the oversized reply; the middle is
// padding bytes ('x') that make the whole kOversizeBytes long.
struct OversizeFrame {
  std::string head;
  std::string tail;
};
OversizeFrame OversizeParts(const std::string& page_reply);

}  // namespace vostrel::sim
