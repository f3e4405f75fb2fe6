/*
 * Builds the replaced subject in one pass over the flat offsets. ReplaceAll copies the subject
 * text between matches. For each match it walks the replacement and hands every "$" to an Expander
 * bound to that match's offset pairs. The Expander appends what the sequence stands for and
 * reports how many units it used.
 */
#include "regex/replacement.h"

namespace vostrel::regex_detail {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

class Expander {
 public:
  Expander(std::u16string_view subject, const PCRE2_SIZE* match, std::size_t pairs)
      : subject_(subject), match_(match), pairs_(pairs) {}

  // Appends the text that "$" at replacement[at] stands for; returns the
  // number of replacement units used.
  std::size_t AppendDollar(std::u16string_view replacement, std::size_t at,
                           std::u16string& out) const {
    const char16_t next = at + 1 < replacement.size() ? replacement[at + 1] : u'\0';
    switch (next) {
      case u'$':
        out += u'$';
        return 2;
      case u'&':
        AppendGroup(0, out);
        return 2;
      case u'`':
        out.append(subject_.substr(0, match_[0]));
        return 2;
      case u'\'':
        out.append(subject_.substr(match_[1]));
        return 2;
    }
    if (IsDigit(next)) {
      std::size_t group = next - u'0';
      // Two digits win only when they name an existing group. Example: with 12 groups (pairs 13),
      // "$12" gives group 12. With 5 groups, "$12" gives group 1 followed by a literal "2".
      const bool two = at + 2 < replacement.size() && IsDigit(replacement[at + 2]);
      const std::size_t group_of_two = group * 10 + (two ? replacement[at + 2] - u'0' : 0);
      if (two && group_of_two >= 1 && group_of_two < pairs_) {
        AppendGroup(group_of_two, out);
        return 3;
      }
      if (group >= 1 && group < pairs_) {
        AppendGroup(group, out);
        return 2;
      }
    }
    // Anything else, such as a lone "$0", a group beyond the count or a "$" at the end, copies
    // just the dollar; the next unit is then read as ordinary text.
    out += u'$';
    return 1;
  }

 private:
  void AppendGroup(std::size_t group, std::u16string& out) const {
    const PCRE2_SIZE start = match_[2 * group];
    if (start == PCRE2_UNSET) return;
    out.append(subject_.substr(start, match_[2 * group + 1] - start));
  }

  std::u16string_view subject_;
  const PCRE2_SIZE* match_;
  std::size_t pairs_;
};

}  // namespace

std::u16string ReplaceAll(std::u16string_view subject, const std::vector<PCRE2_SIZE>& offsets,
                          std::size_t pairs, std::u16string_view replacement) {
  std::u16string out;
  PCRE2_SIZE copied = 0;  // subject units already in `out`
  for (std::size_t first = 0; first < offsets.size(); first += 2 * pairs) {
    const Expander expander(subject, &offsets[first], pairs);
    out.append(subject.substr(copied, offsets[first] - copied));
    for (std::size_t at = 0; at < replacement.size();) {
      if (replacement[at] == u'$') {
        at += expander.AppendDollar(replacement, at, out);
      } else {
        out += replacement[at++];
      }
    }
    // Copying resumes at the match end, which keeps the text between matches. FindAll leaves the
    // matches in increasing order.
    copied = offsets[first + 1];
  }
  out.append(subject.substr(copied));
  return out;
}

}  // namespace vostrel::regex_detail
