// Shape lists against the brute-force reference: a list of random shapes,
// some excluding, over a number that is random or made to fit its first
// shape; and a text of arbitrary bytes, which compiles or is refused at a
// position inside it, and is then asked of the number.
#include <string>
#include <variant>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "reference_shapes.h"
#include "shape/shape_list.h"

namespace vostrel::fuzz {
namespace {

// Four letters at most, so that the reference's assignments stay few.
constexpr std::size_t kMostLetters = 4;
constexpr std::size_t kLongestNumber = 24;

struct WrittenShape {
  std::string text;  // without the "-"
  bool excluding = false;
};

// Up to 16 characters, of which 11 at most besides "*".
WrittenShape TakeShape(FuzzInput& input) {
  static constexpr char kCharacters[] = "0123456789??***ABCDEFGHIJabcdefghij";
  WrittenShape shape{.text = {}, .excluding = input.TakeFlag()};
  const int length = 1 + input.TakeByte() % 16;
  std::string letters;
  int positions = 0;
  for (int i = 0; i < length; ++i) {
    char c = kCharacters[input.TakeByte() % (sizeof kCharacters - 1)];
    const char upper = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper >= 'A' && letters.find(upper) == std::string::npos) {
      if (letters.size() == kMostLetters)
        c = letters[0];
      else
        letters += upper;
    }
    if (c != '*' && ++positions > kMostShapePositions) break;
    shape.text += c;
  }
  return shape;
}

std::string TakeSeparator(FuzzInput& input) {
  static const char* const kSeparators[] = {" ", ",", " , ", "  ", ",,"};
  return kSeparators[input.TakeByte() % 5];
}

// A digit for each position of the shape, a few for each "*": letters take
// whatever digit comes, so they may also clash.
std::string FitNumber(FuzzInput& input, const std::string& shape) {
  std::string number;
  for (const char c : shape) {
    const int runs = c == '*' ? input.TakeByte() % 4 : 1;
    for (int i = 0; i < runs; ++i) {
      number += c >= '0' && c <= '9' ? c : static_cast<char>('0' + input.TakeByte() % 10);
    }
  }
  return number;
}

// Digits mostly; now and then a byte that is none.
std::string RandomNumber(FuzzInput& input) {
  std::string number;
  const std::size_t length = input.TakeByte() % (kLongestNumber + 1);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t byte = input.TakeByte();
    number += byte < 250 ? static_cast<char>('0' + byte % 10) : static_cast<char>(byte);
  }
  return number;
}

bool ReferenceListMatches(const std::vector<WrittenShape>& shapes, const std::string& number) {
  bool any_including = false;
  bool included = false;
  for (const WrittenShape& shape : shapes) {
    const bool has = ReferenceShapeMatches(shape.text, number);
    if (shape.excluding && has) return false;
    if (!shape.excluding) {
      any_including = true;
      included = included || has;
    }
  }
  return included || !any_including;
}

// A refusal points inside the text at what it names; an accepted text holds
// only shape characters, separators and "-".
void CheckArbitraryText(const std::string& text, const std::string& number) {
  const auto compiled = ShapeList::Compile(text);
  if (const auto* refusal = std::get_if<ShapeRefusal>(&compiled)) {
    VOSTREL_FUZZ_CHECK(refusal->position >= 1 &&
                       static_cast<std::size_t>(refusal->position) <= text.size());
    const std::size_t at = static_cast<std::size_t>(refusal->position) - 1;
    if (refusal->problem == ShapeProblem::kCharacter) {
      VOSTREL_FUZZ_CHECK(!refusal->character.empty() &&
                         text.compare(at, refusal->character.size(), refusal->character) == 0);
    } else {
      VOSTREL_FUZZ_CHECK(refusal->character.empty());
    }
    VOSTREL_FUZZ_CHECK(DescribeShapeRefusal(*refusal).starts_with(
        "position " + std::to_string(refusal->position) + ": "));
    return;
  }
  for (const char c : text) {
    VOSTREL_FUZZ_CHECK(std::string_view("0123456789?*-, ABCDEFGHIJabcdefghij").find(c) !=
                       std::string_view::npos);
  }
  const ShapeList& list = std::get<ShapeList>(compiled);
  VOSTREL_FUZZ_CHECK(list.MatchesEntry(number + "|x") == list.MatchesNumber(number));
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  std::vector<WrittenShape> shapes;
  std::string text = TakeSeparator(input);
  const int count = 1 + input.TakeByte() % 3;
  for (int i = 0; i < count; ++i) {
    shapes.push_back(TakeShape(input));
    text += (shapes.back().excluding ? "-" : "") + shapes.back().text + TakeSeparator(input);
  }
  const std::string number =
      input.TakeFlag() ? FitNumber(input, shapes.front().text) : RandomNumber(input);

  const auto compiled = ShapeList::Compile(text);
  VOSTREL_FUZZ_CHECK(std::holds_alternative<ShapeList>(compiled));
  const ShapeList& list = std::get<ShapeList>(compiled);
  VOSTREL_FUZZ_CHECK(list.MatchesNumber(number) == ReferenceListMatches(shapes, number));
  VOSTREL_FUZZ_CHECK(list.MatchesEntry(number + "|province|city") == list.MatchesNumber(number));

  CheckArbitraryText(input.TakeText(), number);
}

}  // namespace vostrel::fuzz
