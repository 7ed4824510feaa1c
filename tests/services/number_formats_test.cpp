/*
 * Checks the number-to-text helpers: general numbers printed in fixed or exponent form, an option
 * value joined from a signed amount, a label and a position, and quantity breaks written as
 * quantity-price pairs and parsed back.
 */
#include "services/number_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillcart {
namespace {

// One formatting case: a name that also becomes the test's name, the value to format, and the
// exact text expected.
struct FormatCase {
  const char* name;
  double value;
  const char* text;
};

class GeneralNumberTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GeneralNumberTest, Formats) { EXPECT_EQ(FormatGeneralNumber(GetParam().value), GetParam().text); }

// The cases mark the switch points: 0.00001 still prints fixed but 1e-6 becomes 1E-6, and fifteen
// digits stay whole while 1e15 becomes 1E15; one third keeps fifteen significant digits, and 0.1 +
// 0.2 reads as 0.3.
INSTANTIATE_TEST_SUITE_P(
    Formats, GeneralNumberTest,
    ::testing::Values(FormatCase{"Whole", 10, "10"}, FormatCase{"Tenth", 0.1, "0.1"},
                      FormatCase{"Zero", 0, "0"}, FormatCase{"Half", 12.5, "12.5"},
                      FormatCase{"Quarter", 0.25, "0.25"}, FormatCase{"Negative", -1.5, "-1.5"},
                      FormatCase{"Third", 1.0 / 3, "0.333333333333333"},
                      FormatCase{"SmallestFixed", 0.00001, "0.00001"},
                      FormatCase{"Micro", 1e-6, "1E-6"},
                      FormatCase{"FifteenDigits", 123456789012345.0, "123456789012345"},
                      FormatCase{"SixteenDigits", 1e15, "1E15"},
                      FormatCase{"LargeMantissa", 1.5e20, "1.5E20"},
                      FormatCase{"RoundsUp", 0.1 + 0.2, "0.3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A positive amount gets a leading plus, while zero and negative amounts are printed without one.
TEST(OptionValueTest, SignLabelAndPosition) {
  EXPECT_EQ(FormatOptionValue(0, "Small", 1), "0;Small;1");
  EXPECT_EQ(FormatOptionValue(2, "Large", 3), "+2;Large;3");
  EXPECT_EQ(FormatOptionValue(-0.5, "Plain", 2), "-0.5;Plain;2");
}

TEST(QuantityBreaksTest, FormatAndParse) {
  std::vector<QuantityBreak> breaks = {{"10", "4.50"}, {"25", "4.00"}};
  EXPECT_EQ(FormatQuantityBreaks(breaks), "10-4.50;25-4.00;");
  // The trailing "5-1" has no closing semicolon, and it is not among the parsed breaks; only the
  // first two come back.
  auto parsed = ParseQuantityBreaks("10-4.50;25-4.00;5-1");
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[1].quantity, "25");
  EXPECT_EQ(parsed[1].price, "4.00");
}

}  // namespace
}  // namespace quillcart
