/*
 * Finds province and city items on the in-memory combo boxes by code or by name, selects the
 * province, has LoadCities fill the city combo, then selects a city. Each refusal becomes a
 * Failure carrying an exit code and a message. ChooseProvince or SelectProvince must come before
 * ChooseCity, because the city combo holds only the cities that the last lookup loaded.
 */
#include "cli/region_choice.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "cli/entry_format.h"
#include "region/city_lookup.h"
#include "region/province_table.h"
#include "textutil/codepage.h"
#include "web/url_text.h"

namespace vostrel {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::int64_t> CodeOf(std::string_view digits) {
  std::int64_t code = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  // Digits too many for int64, such as twenty nines, give result_out_of_range; ComboIndexOf then
  // compares them as a name. "007" parses as 7.
  if (error != std::errc()) return std::nullopt;
  return code;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string CurrentName(MemoryControls& controls, Combo combo) {
  return PlainUtf8(controls.ComboItemText(combo, controls.ComboSelection(combo)));
}

// What the city lookup itself received, when it brought no city. The
// endpoint is named without the credentials it may hold.
Failure NoCities(MemoryControls& controls, const Text& endpoint, int status) {
  const Text shown = UrlForMessages(endpoint);
  if (status == 0) {
    return {ExitCode::kUnreachable, "cannot reach the number service at " + shown};
  }
  return {ExitCode::kNoCities, "the number service at " + shown + " listed no cities for " +
                                   CurrentName(controls, Combo::组合_省) + " (HTTP status " +
                                   std::to_string(status) + ")"};
}

}  // namespace

int ComboIndexOf(MemoryControls& controls, Combo combo, std::string_view wanted) {
  const std::optional<std::int64_t> code =
      AllDigits(wanted) ? CodeOf(wanted) : std::optional<std::int64_t>{};
  // Item texts are in code page 936, so the UTF-8 argument is converted before the compare.
  const Text name = Utf8ToAnsi(Text(wanted));
  for (int i = 0; i < controls.ComboItemCount(combo); ++i) {
    // The first match wins, so among duplicates the lowest index is returned.
    if (code ? controls.ComboItemValue(combo, i) == *code
             : controls.ComboItemText(combo, i) == name) {
      return i;
    }
  }
  return -1;
}

std::optional<Failure> ChooseProvince(MemoryControls& controls, std::string_view province,
                                      const Text& endpoint, const std::atomic<bool>* abort) {
  const int index = ComboIndexOf(controls, Combo::组合_省, province);
  if (index < 0) {
    return Failure{ExitCode::kUnknownProvince,
                   "unknown province " + Quoted(province) + " (see --list-provinces)"};
  }
  return SelectProvince(controls, index, endpoint, abort);
}

std::optional<Failure> SelectProvince(MemoryControls& controls, int index, const Text& endpoint,
                                      const std::atomic<bool>* abort) {
  controls.SetComboSelection(Combo::组合_省, index);
  // Stays 0 when no reply came, which NoCities reads as an unreachable service.
  int status = 0;
  LoadCities(controls, endpoint, &status, abort);
  // The empty city combo, not the status, decides failure, so a 200 reply listing no city gives
  // kNoCities.
  if (controls.ComboItemCount(Combo::组合_市) == 0) return NoCities(controls, endpoint, status);
  return std::nullopt;
}

std::optional<Failure> ChooseCity(MemoryControls& controls, std::string_view city) {
  // The selection that LoadCities left stays in place.
  if (city.empty()) return std::nullopt;
  const int index = ComboIndexOf(controls, Combo::组合_市, city);
  if (index < 0) {
    const std::string province = CurrentName(controls, Combo::组合_省);
    return Failure{ExitCode::kUnknownCity, "unknown city " + Quoted(city) + " in " + province +
                                               " (see --province " + province + " --list-cities)"};
  }
  controls.SetComboSelection(Combo::组合_市, index);
  return std::nullopt;
}

}  // namespace vostrel
