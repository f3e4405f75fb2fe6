// The subject with its matches replaced, ECMAScript style: in the
// replacement "$$" stands for "$", "$&" for the match, "$`" and "$'" for the
// subject before and after it, "$n" and "$nn" for group n (1-99, empty when
// the group took no part); any other "$" stands for itself.
#pragma once

#include <pcre2.h>

#include <string>
#include <string_view>
#include <vector>

namespace vostrel::regex_detail {

// `offsets` as BoundedSearch::FindAll leaves them, `pairs` per match.
std::u16string ReplaceAll(std::u16string_view subject, const std::vector<PCRE2_SIZE>& offsets,
                          std::size_t pairs, std::u16string_view replacement);

}  // namespace vostrel::regex_detail
