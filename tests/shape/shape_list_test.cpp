// Shape lists: each rule of the language over hand-checked numbers, and the
// refusals with their positions and their English phrasing.
#include "shape/shape_list.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "case_name.h"

namespace vostrel {
namespace {

// Compiles `text` for a test. On refusal it records a non-fatal failure with the English
// description and returns a default ShapeList, which matches every number, so the row's `other`
// numbers then fail too.
ShapeList Compiled(std::string_view text) {
  auto compiled = ShapeList::Compile(text);
  if (const auto* refusal = std::get_if<ShapeRefusal>(&compiled)) {
    ADD_FAILURE() << "refused \"" << text << "\": " << DescribeShapeRefusal(*refusal);
    return ShapeList();
  }
  return std::get<ShapeList>(std::move(compiled));
}

// One row of the matching suite: `name` becomes the test's name through CaseName, `shapes` is the
// list's text, and `matching` and `other` hold the numbers the list must and must not match.
struct MatchCase {
  const char* name;
  // Shapes are separated by spaces, commas or runs of both, and a leading '-' makes a shape an
  // exclusion. A shape without a star is found anywhere in the number, as "13?0" inside
  // "99991350999". A shape with a star must cover the whole number, its stars standing for any run
  // of digits, the empty run included.
  const char* shapes;
  // Letters A-J stand for digits in either case, one digit per letter wherever it recurs,
  // different letters for different digits. "*AB*BA*" matches "13412000021" with A=1 and B=2,
  // though A=1 and B=3 from its first two digits find no 31 after them.
  std::vector<std::string> matching;
  // "*A*B*C*A" rejects "1221": A=1 at both ends leaves 2 and 2 for B and C, which must differ.
  std::vector<std::string> other;
};

class ShapeMatchTest : public testing::TestWithParam<MatchCase> {};

// Each row checks numbers on both sides of its rule; streaming the number into the failure names
// the one that went wrong.
TEST_P(ShapeMatchTest, MatchesExactlyTheNumbersOfItsShapes) {
  const MatchCase& c = GetParam();
  const ShapeList list = Compiled(c.shapes);
  for (const std::string& number : c.matching) {
    EXPECT_TRUE(list.MatchesNumber(number)) << number;
  }
  for (const std::string& number : c.other) {
    EXPECT_FALSE(list.MatchesNumber(number)) << number;
  }
}

// "*8888" needs 8888 at the end, so "13988881234" fails while "8888" passes, its star covering an
// empty run. "*AABB" needs A and B to differ, so "13900001111" fails. In "*AB1" a letter may equal
// the literal 1 ("13900000211") but not the other letter ("13900000221"). "*A*B5*" rejects "1115":
// the digit before the 5 is 1, already taken by A. "*AABB -*4*" drops "13940001122" for its 4.
// With only exclusions, even "" and "12a" pass, though a non-digit otherwise lets no shape match.
INSTANTIATE_TEST_SUITE_P(
    Rules, ShapeMatchTest,
    testing::Values(MatchCase{.name = "DigitsStandForThemselvesAnywhereWithoutStar",
                              .shapes = "8888",
                              .matching = {"88881234567", "13988881234", "13912348888",
                                           "88888888888"},
                              .other = {"13988812345", "13981888188"}},
                    MatchCase{.name = "QuestionMarkIsOneDigit",
                              .shapes = "13?0",
                              .matching = {"13001234567", "12345671390", "99991350999"},
                              .other = {"13123456789", "1301", "130"}},
                    MatchCase{.name = "StarAtTheStartAnchorsTheEnd",
                              .shapes = "*8888",
                              .matching = {"13900008888", "8888", "88888888888"},
                              .other = {"13988881234", "13908888123", "888"}},
                    MatchCase{.name = "StarAtTheEndAnchorsTheStart",
                              .shapes = "138*",
                              .matching = {"13800000000", "138"},
                              .other = {"13900000138", "11380000000"}},
                    MatchCase{.name = "StarsOnBothSidesFindTheRunAnywhere",
                              .shapes = "*0815*",
                              .matching = {"08151234567", "12345670815", "13908155555"},
                              .other = {"13908105555", "081"}},
                    MatchCase{.name = "StarCoversTheEmptyRun",
                              .shapes = "138*00001111",
                              .matching = {"13800001111", "13855500001111"},
                              .other = {"1380000111", "13900001111"}},
                    MatchCase{.name = "SeveralStarsKeepTheOrder",
                              .shapes = "*1*2*3*",
                              .matching = {"19999299993", "123", "00010020030"},
                              .other = {"13999299992", "32100000000"}},
                    MatchCase{.name = "StarsAnchorBothEnds",
                              .shapes = "1*2*3",
                              .matching = {"10000200003", "123"},
                              .other = {"10000200030", "01000200003", "13"}},
                    MatchCase{.name = "RunsOfStarsAreOneStar",
                              .shapes = "**8**8**",
                              .matching = {"13980000800", "88"},
                              .other = {"13980000000"}},
                    MatchCase{.name = "AllElevenPositionsWithoutStar",
                              .shapes = "13800?38000",
                              .matching = {"13800138000", "13800938000"},
                              .other = {"13800138001", "1380013800"}},
                    MatchCase{.name = "LettersAreDifferentDigits",
                              .shapes = "*AABB",
                              .matching = {"13900001122", "13912349900"},
                              .other = {"13900001111", "13900001123", "13900001211"}},
                    MatchCase{.name = "LettersWithoutStarAnywhere",
                              .shapes = "AABB",
                              .matching = {"11223456789", "13900775678", "13912349900"},
                              .other = {"19111112345", "13912345678"}},
                    MatchCase{.name = "LettersInEitherCaseAreOneLetter",
                              .shapes = "*aAbB",
                              .matching = {"13900001122"},
                              .other = {"13900001111", "13900001221"}},
                    MatchCase{.name = "RecurringLetterIsTheSameDigit",
                              .shapes = "ABAB",
                              .matching = {"13912125555", "13901010000"},
                              .other = {"13912135555", "13911115555"}},
                    MatchCase{.name = "LetterMayEqualALiteralDigit",
                              .shapes = "*AB1",
                              .matching = {"13900000211", "13900000121"},
                              .other = {"13900000221", "13900000212"}},
                    MatchCase{.name = "LettersHoldAcrossStars",
                              .shapes = "A*A",
                              .matching = {"13900000001", "11"},
                              .other = {"13900000002", "1"}},
                    MatchCase{.name = "LettersTryLaterPlacesWhenTheFirstFail",
                              .shapes = "*AB*BA*",
                              .matching = {"13412000021", "12000000021"},
                              .other = {"13412000012", "11111111111"}},
                    MatchCase{.name = "LaterChoiceFreesADigitForALaterLetter",
                  .shapes = "*A*B5*",
                  .matching = {"1215", "13900001215"},
                  .other = {"1115", "5555"}},
        MatchCase{.name = "LaterLetterMayNotRetakeADigit",
                              .shapes = "*A*B*C*A",
                              .matching = {"12341111111", "1231"},
                              .other = {"11121111111", "1221"}},
                    MatchCase{.name = "AnyIncludedShapeMatches",
                              .shapes = "*8888 *6666",
                              .matching = {"13900008888", "13900006666"},
                              .other = {"13900007777"}},
                    MatchCase{.name = "CommasAndRunsOfSeparators",
                              .shapes = " ,,*8888 ,, *6666,  ",
                              .matching = {"13900008888", "13900006666"},
                              .other = {"13900007777"}},
                    MatchCase{.name = "ExclusionWinsOverInclusion",
                              .shapes = "*AABB -*4*",
                              .matching = {"13900001122", "13955556677"},
                              .other = {"13940001122", "13900001123", "14000001122"}},
                    MatchCase{.name = "OnlyExclusionsLetTheRestThrough",
                              .shapes = "-*4* -*7*",
                              .matching = {"13900001122", "", "12a"},
                              .other = {"13940000000", "13900000007"}},
                    MatchCase{.name = "ExclusionWithoutStarIsFoundAnywhere",
                              .shapes = "-44",
                              .matching = {"13904000400"},
                              .other = {"13944000000", "44"}},
                    MatchCase{.name = "EmptyListMatchesEveryNumber",
                              .shapes = "",
                              .matching = {"13900001122", "", "1", "12a"},
                              .other = {}},
                    MatchCase{.name = "SeparatorsAloneMatchEveryNumber",
                              .shapes = " , ",
                              .matching = {"13900001122", ""},
                              .other = {}},
                    MatchCase{.name = "LoneStarMatchesEveryDigitRun",
                              .shapes = "*",
                              .matching = {"13900001122", ""},
                              .other = {"139-0001122"}},
                    MatchCase{.name = "NumbersOfOtherLengths",
                              .shapes = "*0815* 7",
                              .matching = {"7", "0815", "999999999999999999999908159999999999"},
                              .other = {"", "9", "081", "999999999999999999999908199999999999"}},
                    MatchCase{.name = "NonDigitsMatchNoShape",
                              .shapes = "*8888 ?",
                              .matching = {},
                              .other = {"1390000888a", "13900008888|x", " 8888", "+8888"}}),
    test::CaseName());

// MatchesEntry tests only the part before the first '|'. The third entry holds 8888 only after a
// bar, and the fourth has an empty number part.
TEST(ShapeListTest, MatchesTheNumberPartOfAnEntry) {
  const ShapeList list = Compiled("*8888");
  EXPECT_TRUE(list.MatchesEntry("13900008888|\xB9\xE3\xB6\xAB\xCA\xA1|\xC9\xEE\xDB\xDA"));
  EXPECT_TRUE(list.MatchesEntry("13900008888"));
  EXPECT_FALSE(list.MatchesEntry("13900001234|8888|8888"));
  EXPECT_FALSE(list.MatchesEntry("|13900008888"));
}

// Only a list with no shapes at all matches everything. "*" still turns away numbers with
// non-digits, and an exclusion turns away what it excludes.
TEST(ShapeListTest, SaysWhenEveryNumberMatches) {
  // A default-constructed list has no shapes, like one compiled from empty text or from separators
  // alone.
  EXPECT_TRUE(ShapeList().MatchesEverything());
  EXPECT_TRUE(Compiled("").MatchesEverything());
  EXPECT_TRUE(Compiled(" ,, ").MatchesEverything());
  EXPECT_FALSE(Compiled("*").MatchesEverything());
  EXPECT_FALSE(Compiled("-*4*").MatchesEverything());
}

// One row of the refusal suite: the text, the refusal expected from Compile and
// DescribeShapeRefusal's English for it.
struct RefusalCase {
  const char* name;
  std::string text;
  // Positions count characters from 1, not bytes: after "8888 " a three-byte character is position
  // 6. Problems other than kCharacter carry an empty character.
  ShapeRefusal refusal;
  // A byte that begins no whole UTF-8 character, such as the first of a cut-short sequence, and a
  // tab are shown as "byte 0xNN". Other characters are quoted.
  std::string english;
};

class ShapeRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ShapeRefusalTest, PointsAtTheFirstFault) {
  const RefusalCase& c = GetParam();
  const auto compiled = ShapeList::Compile(c.text);
  // The assertion ends the case when Compile accepts the text, before std::get would throw
  // bad_variant_access on the wrong alternative.
  ASSERT_TRUE(std::holds_alternative<ShapeRefusal>(compiled));
  const ShapeRefusal& refusal = std::get<ShapeRefusal>(compiled);
  // Position and character are streamed so that a mismatch shows what Compile did report.
  EXPECT_EQ(refusal, c.refusal) << refusal.position << " " << refusal.character;
  // The English is compared whole, position prefix and quoted character included.
  EXPECT_EQ(DescribeShapeRefusal(refusal), c.english);
}

// This is the tail shared by every kCharacter message, after the position and the quoted character
// or byte.
constexpr char kCharacterRule[] =
    " has no place in a shape (digits, ?, *, letters A-J, and - before a shape to exclude it)";

// Only the first fault counts: in "123456789012x" the twelfth digit, at position 12, is reported,
// not the x at 13. In "1 12345678?0AB" the second shape starts at position 3, so its twelfth
// position is 14. In "-123456789012*" the twelfth digit sits at 13, and the star later in the same
// shape selects the with-star message. "-4-" is a minus inside a shape, not a lone one. In "8888
// --4" the second minus, at 7, is the fault.
INSTANTIATE_TEST_SUITE_P(
    Faults, ShapeRefusalTest,
    testing::Values(
        RefusalCase{.name = "LetterOutsideTheShapes",
                    .text = "*88x8",
                    .refusal = {4, ShapeProblem::kCharacter, "x"},
                    .english = std::string("position 4: \"x\"") + kCharacterRule},
        RefusalCase{.name = "LetterAfterJ",
                    .text = "ABK",
                    .refusal = {3, ShapeProblem::kCharacter, "K"},
                    .english = std::string("position 3: \"K\"") + kCharacterRule},
        RefusalCase{.name = "Hash",
                    .text = "#8888",
                    .refusal = {1, ShapeProblem::kCharacter, "#"},
                    .english = std::string("position 1: \"#\"") + kCharacterRule},
        RefusalCase{.name = "ChineseCharacterIsOnePosition",
                    .text = "8888 \xE4\xB8\xAD",
                    .refusal = {6, ShapeProblem::kCharacter, "\xE4\xB8\xAD"},
                    .english = std::string("position 6: \"\xE4\xB8\xAD\"") + kCharacterRule},
        RefusalCase{.name = "FirstFaultWins",
                    .text = "\xE4\xB8\xAD x",
                    .refusal = {1, ShapeProblem::kCharacter, "\xE4\xB8\xAD"},
                    .english = std::string("position 1: \"\xE4\xB8\xAD\"") + kCharacterRule},
        RefusalCase{.name = "FullWidthComma",
                    .text = "8888\xEF\xBC\x8C"
                            "6666",
                    .refusal = {5, ShapeProblem::kCharacter, "\xEF\xBC\x8C"},
                    .english = std::string("position 5: \"\xEF\xBC\x8C\"") + kCharacterRule},
        RefusalCase{.name = "ByteThatIsNoUtf8",
                    .text = "88\xFF",
                    .refusal = {3, ShapeProblem::kCharacter, "\xFF"},
                    .english = std::string("position 3: byte 0xFF") + kCharacterRule},
        RefusalCase{.name = "BrokenOffUtf8",
                    .text = "1\xE4\xB8",
                    .refusal = {2, ShapeProblem::kCharacter, "\xE4"},
                    .english = std::string("position 2: byte 0xE4") + kCharacterRule},
        RefusalCase{.name = "Tab",
                    .text = "1\t2",
                    .refusal = {2, ShapeProblem::kCharacter, "\t"},
                    .english = std::string("position 2: byte 0x09") + kCharacterRule},
        RefusalCase{.name = "LoneMinus",
                    .text = "-",
                    .refusal = {1, ShapeProblem::kLoneMinus, ""},
                    .english = "position 1: \"-\" with no shape after it (-*4* excludes the "
                               "numbers that hold a 4)"},
        RefusalCase{.name = "MinusAtTheEnd",
                    .text = "8888 -",
                    .refusal = {6, ShapeProblem::kLoneMinus, ""},
                    .english = "position 6: \"-\" with no shape after it (-*4* excludes the "
                               "numbers that hold a 4)"},
        RefusalCase{.name = "MinusBeforeASeparator",
                    .text = "-,8888",
                    .refusal = {1, ShapeProblem::kLoneMinus, ""},
                    .english = "position 1: \"-\" with no shape after it (-*4* excludes the "
                               "numbers that hold a 4)"},
        RefusalCase{.name = "DoubleMinus",
                    .text = "8888 --4",
                    .refusal = {7, ShapeProblem::kDoubleMinus, ""},
                    .english = "position 7: a second \"-\" (one \"-\" before a shape excludes it)"},
        RefusalCase{.name = "MinusInsideAShape",
                    .text = "88-88",
                    .refusal = {3, ShapeProblem::kMinusInside, ""},
                    .english = "position 3: \"-\" inside a shape (it goes only before a shape, to "
                               "exclude it)"},
        RefusalCase{.name = "MinusAtTheEndOfAnExclusion",
                    .text = "-4-",
                    .refusal = {3, ShapeProblem::kMinusInside, ""},
                    .english = "position 3: \"-\" inside a shape (it goes only before a shape, to "
                               "exclude it)"},
        RefusalCase{.name = "TwelvePositionsWithoutStar",
                    .text = "1 12345678?0AB",
                    .refusal = {14, ShapeProblem::kTooLongWithoutStar, ""},
                    .english = "position 14: more than 11 positions in a shape without *, which "
                               "is sought within a number of 11 digits"},
        RefusalCase{.name = "TooLongBeforeALaterBadCharacter",
                    .text = "123456789012x",
                    .refusal = {12, ShapeProblem::kTooLongWithoutStar, ""},
                    .english = "position 12: more than 11 positions in a shape without *, which "
                               "is sought within a number of 11 digits"},
        RefusalCase{.name = "TwelvePositionsBesidesStars",
                    .text = "*1*2345678901?",
                    .refusal = {14, ShapeProblem::kTooLongWithStar, ""},
                    .english = "position 14: more than 11 positions besides * (no number of 11 "
                               "digits has this shape)"},
        RefusalCase{.name = "StarAfterTheTwelfthPosition",
                    .text = "-123456789012*",
                    .refusal = {13, ShapeProblem::kTooLongWithStar, ""},
                    .english = "position 13: more than 11 positions besides * (no number of 11 "
                               "digits has this shape)"}),
    test::CaseName());

}  // namespace
}  // namespace vostrel
