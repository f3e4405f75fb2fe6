#include "shape/shape.h"

#include <algorithm>
#include <array>
#include <bit>

namespace vostrel {
namespace {

constexpr char kStar = '*';
constexpr int kLetters = 10;  // A-J

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'J'; }

int DifferentDigits(std::string_view digits) {
  std::uint16_t seen = 0;
  for (const char c : digits) seen |= static_cast<std::uint16_t>(1 << (c - '0'));
  return std::popcount(seen);
}

}  // namespace

// The digit each letter stands for so far, and the digits taken by letters,
// which no other letter may take (a literal digit takes none).
struct Shape::Bindings {
  static constexpr std::int8_t kFree = -1;
  std::array<std::int8_t, kLetters> digit_of{kFree, kFree, kFree, kFree, kFree,
                                             kFree, kFree, kFree, kFree, kFree};
  std::uint16_t taken = 0;

  bool Bind(int letter, int digit) {
    if (digit_of[letter] != kFree) return digit_of[letter] == digit;
    if ((taken >> digit) & 1) return false;
    digit_of[letter] = static_cast<std::int8_t>(digit);
    taken |= static_cast<std::uint16_t>(1 << digit);
    return true;
  }

  // The digits of the given letters (0xf for one without) and the taken
  // digits in one value.
  std::uint64_t Key(std::uint16_t letters) const {
    std::uint64_t key = taken;
    for (int letter = 0; letter < kLetters; ++letter) {
      const bool wanted = (letters >> letter) & 1;
      key = key << 4 | (wanted ? static_cast<std::uint8_t>(digit_of[letter] & 0xf) : 0xf);
    }
    return key;
  }
};

Shape::Shape(std::string_view characters) {
  for (char c : characters) {
    if (c >= 'a' && c <= 'j') c = static_cast<char>(c - 'a' + 'A');
    if (c == kStar && !pattern_.empty() && pattern_.back() == kStar) continue;
    pattern_ += c;
  }
  if (pattern_.find(kStar) == std::string::npos) pattern_ = kStar + pattern_ + kStar;

  const std::size_t first = pattern_.find(kStar);
  const std::size_t last = pattern_.rfind(kStar);
  head_ = {0, first};
  tail_ = {last + 1, pattern_.size() - last - 1};
  for (std::size_t begin = first + 1; begin < last;) {
    const std::size_t star = pattern_.find(kStar, begin);
    middle_.push_back({begin, star - begin});
    begin = star + 1;
  }

  // Which pieces bind a letter first, in the order the pieces are placed.
  std::uint16_t seen = 0;
  const auto note_letters = [&](Piece& piece) {
    for (std::size_t i = piece.begin; i < piece.begin + piece.length; ++i) {
      if (!IsLetter(pattern_[i])) continue;
      const auto bit = static_cast<std::uint16_t>(1 << (pattern_[i] - 'A'));
      if (!(seen & bit)) piece.binds_new_letters = true;
      seen |= bit;
    }
  };
  note_letters(head_);
  note_letters(tail_);
  for (Piece& piece : middle_) {
    note_letters(piece);
    middle_branches_ = middle_branches_ || piece.binds_new_letters;
  }
  letter_count_ = std::popcount(seen);

  std::uint16_t later = 0;
  for (auto piece = middle_.rbegin(); piece != middle_.rend(); ++piece) {
    for (std::size_t i = piece->begin; i < piece->begin + piece->length; ++i) {
      if (IsLetter(pattern_[i])) later |= static_cast<std::uint16_t>(1 << (pattern_[i] - 'A'));
    }
    piece->letters_from_here = later;
  }
}

bool Shape::Matches(std::string_view number) const {
  if (!std::all_of(number.begin(), number.end(), IsDigit)) return false;
  if (head_.length + tail_.length > number.size()) return false;
  Bindings bindings;
  const std::size_t tail_at = number.size() - tail_.length;
  if (!Fits(head_, number, 0, bindings) || !Fits(tail_, number, tail_at, bindings)) return false;
  // Failures repeat only where the search branches and there is a later piece.
  if (!middle_branches_ || middle_.size() < 2) {
    return PlaceMiddle(number, 0, head_.length, tail_at, bindings, nullptr);
  }
  // Where it branches, a search could take long to find that the number has
  // fewer different digits than the shape has letters.
  if (letter_count_ > DifferentDigits(number)) return false;
  Failures failures;
  return PlaceMiddle(number, 0, head_.length, tail_at, bindings, &failures);
}

// For fixed bindings the leftmost place of a piece is the best one: it leaves
// the most room to the pieces after it. Places further right matter only when
// they bind the piece's new letters to other digits. What the pieces after it
// can do depends only on where they start, on the digits of their letters and
// on the digits taken, so a failure is remembered by those and not tried
// again from the same start or one further right. A shape without letters in
// its middle pieces is placed greedily.
bool Shape::PlaceMiddle(std::string_view number, std::size_t piece, std::size_t from,
                        std::size_t end, const Bindings& bindings, Failures* failures) const {
  if (piece == middle_.size()) return true;
  const Piece& current = middle_[piece];
  // The first piece is tried once a number, so only later ones are remembered.
  const bool remember = failures != nullptr && piece > 0;
  const std::uint64_t key = remember ? bindings.Key(current.letters_from_here) | piece << 50 : 0;
  if (remember) {
    const auto failed = failures->find(key);
    if (failed != failures->end() && from >= failed->second) return false;
  }
  for (std::size_t at = from; at + current.length <= end; ++at) {
    Bindings placed = bindings;
    if (!Fits(current, number, at, placed)) continue;
    if (PlaceMiddle(number, piece + 1, at + current.length, end, placed, failures)) return true;
    if (!current.binds_new_letters) break;
  }
  if (remember) (*failures)[key] = from;
  return false;
}

bool Shape::Fits(const Piece& piece, std::string_view number, std::size_t at,
                 Bindings& bindings) const {
  for (std::size_t i = 0; i < piece.length; ++i) {
    const char wanted = pattern_[piece.begin + i];
    const char digit = number[at + i];
    if (IsDigit(wanted) && wanted != digit) return false;
    if (IsLetter(wanted) && !bindings.Bind(wanted - 'A', digit - '0')) return false;
  }
  return true;
}

}  // namespace vostrel
