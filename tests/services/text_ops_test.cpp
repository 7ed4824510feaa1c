/*
 * Tests the text helpers. Integer and float parsing return 0 for any text that is not wholly a
 * number. FindTextFrom is a one-based, case-insensitive search. The key filters refuse quote
 * characters. Case folding touches only the Windows-1252 capitals. The float and int suites are
 * table-driven parameter tests, and the fold tests compare the string overload against the
 * single-char overload, byte by byte.
 */
#include "services/text_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillcart {
namespace {

// One row of the integer table: name becomes the test's suffix, text is the input, and value is
// the expected result.
struct IntCase {
  const char* name;
  std::string text;
  int value;
};

// gtest finds this overload for the parameter, so failure output quotes just the input text.
void PrintTo(const IntCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class TextToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(TextToIntTest, ConvertsOrGivesZero) { EXPECT_EQ(TextToInt(GetParam().text), GetParam().value); }

// Since 0 is also the failure result, "0" and rejected text can't be told apart by the return
// alone. Leading blanks pass but trailing ones don't. Only one sign is allowed, and it must come
// before the "$" or "0x" prefix, so "-$10" gives -16. Values outside int range give 0 instead of
// wrapping. An embedded NUL also gives 0, so the whole length is checked. Min is written
// -2147483647 - 1 because 2147483648 does not fit in an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToIntTest,
    ::testing::Values(IntCase{"Empty", "", 0}, IntCase{"Plain", "42", 42}, IntCase{"TrailingLetter", "12x", 0},
                      IntCase{"Negative", "-17", -17}, IntCase{"Plus", "+8", 8},
                      IntCase{"LeadingBlanks", "  7", 7}, IntCase{"TrailingBlank", "7 ", 0},
                      IntCase{"Blank", "   ", 0}, IntCase{"SignOnly", "-", 0}, IntCase{"TwoMinus", "--5", 0},
                      IntCase{"PlusMinus", "+-5", 0}, IntCase{"MinusPlus", "-+5", 0},
                      IntCase{"Decimal", "1.5", 0}, IntCase{"Letters", "abc", 0},
                      IntCase{"DollarHex", "$1F", 31}, IntCase{"ZeroXHex", "0x10", 16},
                      IntCase{"NegativeHex", "-$10", -16}, IntCase{"HexPrefixOnly", "0x", 0},
                      IntCase{"DollarOnly", "$", 0}, IntCase{"SignAfterHexPrefix", "0x-5", 0},
                      IntCase{"Max", "2147483647", 2147483647}, IntCase{"Min", "-2147483648", -2147483647 - 1},
                      IntCase{"AboveMax", "2147483648", 0}, IntCase{"FarAboveMax", "99999999999999999999999", 0},
                      IntCase{"EmbeddedNul", std::string("4\0" "2", 3), 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FloatCase {
  const char* name;
  std::string text;
  double value;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class TextToFloatTest : public ::testing::TestWithParam<FloatCase> {};

// EXPECT_DOUBLE_EQ allows a few units of rounding, so 12.95 compares despite having no exact
// binary form.
TEST_P(TextToFloatTest, ConvertsOrGivesZero) {
  EXPECT_DOUBLE_EQ(TextToFloat(GetParam().text), GetParam().value);
}

// Unlike the integer parser, blanks are allowed on both sides and a leading dot is fine. Infinity,
// NaN, overflow such as 1e999, hex and a decimal comma all give 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToFloatTest,
    ::testing::Values(FloatCase{"Empty", "", 0}, FloatCase{"Letters", "abc", 0}, FloatCase{"Price", "12.95", 12.95},
                      FloatCase{"Whole", "3", 3}, FloatCase{"Negative", "-0.5", -0.5},
                      FloatCase{"Plus", "+2.25", 2.25}, FloatCase{"NoLeadingDigit", ".5", 0.5},
                      FloatCase{"Exponent", "1e3", 1000}, FloatCase{"Blanks", " 4.5 ", 4.5},
                      FloatCase{"TrailingLetter", "4.5kg", 0}, FloatCase{"Comma", "1,5", 0},
                      FloatCase{"TwoPoints", "1.2.3", 0}, FloatCase{"SignOnly", "+", 0},
                      FloatCase{"TwoSigns", "+-1", 0}, FloatCase{"Infinity", "inf", 0},
                      FloatCase{"NotANumber", "nan", 0}, FloatCase{"Overflow", "1e999", 0},
                      FloatCase{"Hex", "0x10", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The result is the one-based position of the first match at or after start, or 0 if there is
// none. A start below 1 counts as 1. In "abcABC" from 2, the match at 1 is skipped and 4 is found.
// Counting from 1 in the markup row, "NAME=" starts at 20. Folding covers accented capitals, so
// 0xC9 matches 0xE9.
TEST(FindTextFromTest, PositionsAreOneBasedAndIgnoreCase) {
  struct Case {
    const char* what;
    std::string text, pattern;
    int start, position;
  };
  for (const Case& c : std::vector<Case>{
           {"second occurrence from start 2", "abcABC", "abc", 2, 4},
           {"first occurrence from start 1", "abcABC", "ABC", 1, 1},
           {"occurrence right at the start", "abcABC", "abc", 4, 4},
           {"start beyond every occurrence", "abcABC", "abc", 5, 0},
           {"start beyond the text", "abcABC", "c", 7, 0},
           {"start at the last character", "abcABC", "C", 6, 6},
           {"start below 1 counts as 1", "xabc", "ABC", 0, 2},
           {"negative start counts as 1", "xabc", "ABC", -3, 2},
           {"pattern longer than the rest", "abcab", "abc", 4, 0},
           {"empty pattern", "abc", "", 1, 0},
           {"empty text", "", "a", 1, 0},
           {"tag in markup", "<INPUT TYPE=hidden NAME=\"merchant\">", "name=", 1, 20},
           {"accented capitals", "caf\xC9 CAF\xE9", "caf\xE9", 2, 6},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindTextFrom(c.text, c.pattern, c.start), c.position);
  }
}

// A filter returns '\0' for a refused key and the key itself otherwise. The loop starts at 1
// because '\0' is the refusal value.
TEST(KeyFilterTest, RefuseOnlyTheirQuotes) {
  EXPECT_EQ(RejectDoubleQuote('"'), '\0');
  EXPECT_EQ(RejectQuotes('"'), '\0');
  EXPECT_EQ(RejectQuotes('\''), '\0');
  EXPECT_EQ(RejectDoubleQuote('\''), '\'');
  for (int k = 1; k < 256; ++k) {
    char key = static_cast<char>(k);
    if (key == '"' || key == '\'') continue;
    EXPECT_EQ(RejectDoubleQuote(key), key) << k;
    EXPECT_EQ(RejectQuotes(key), key) << k;
  }
}

TEST(CurrencySignTest, IsTheDollar) { EXPECT_EQ(CurrencySign(), "$"); }

TEST(FoldCaseTest, FoldsTheCapitalsOfTheCodePageOnly) {
  EXPECT_EQ(FoldCase("Software\\Oxmoor, Inc.\\Quillcart"), "software\\oxmoor, inc.\\quillcart");
  // Windows-1252 capitals and their small letters.
  EXPECT_EQ(FoldCase("\xC0\xC9\xDE\x8A\x8C\x8E\x9F"), "\xE0\xE9\xFE\x9A\x9C\x9E\xFF");
  // The multiplication sign and sharp s have no other case; small letters
  // and everything else stay as they are.
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    // The capitals are A to Z, 0xC0 to 0xDE except 0xD7, and four bytes in the 0x80 row. Each of
    // them must change and nothing else may.
    bool capital = (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7) || b == 0x8A ||
                   b == 0x8C || b == 0x8E || b == 0x9F;
    if (capital) {
      EXPECT_NE(FoldCase(c), c) << b;
    } else {
      EXPECT_EQ(FoldCase(c), c) << b;
    }
    // Folding twice must equal folding once.
    EXPECT_EQ(FoldCase(FoldCase(c)), FoldCase(c)) << b;
  }
}

// A text is folded several bytes at a time: every byte, at every place in
// a word and next to bytes of every kind, folds as it does alone.
TEST(FoldCaseTest, ATextFoldsEachByteAsItFoldsAlone) {
  // Prefixes of 0 to 8 bytes of three kinds move every byte to each offset, and the trailing
  // substring also varies the length. The expected text is built with the single-char overload, so
  // both overloads must agree.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (std::size_t shift = 0; shift < 9; ++shift) {
    for (const std::string& neighbours : {std::string(shift, 'Q'), std::string(shift, '\xC9'), std::string(shift, 'z')}) {
      const std::string text = neighbours + all + all.substr(0, shift);
      std::string expected;
      for (char c : text) expected += FoldCase(c);
      EXPECT_EQ(FoldCase(text), expected) << "shifted by " << shift << ", next to " << static_cast<int>(neighbours[0]);
    }
  }
  EXPECT_EQ(FoldCase(std::string()), "");
  // '@', '[', '`' and '{' sit just outside the letter ranges, which catches off-by-one bounds.
  EXPECT_EQ(FoldCase("@AZ[`az{"), "@az[`az{") << "the letters' neighbours in ASCII stay";
}

}  // namespace
}  // namespace quillcart
