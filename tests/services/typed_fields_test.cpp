/*
 * Tests the number conversions behind grid fields and the per-key verdicts of input boxes.
 * StrictNumber accepts a whole number with surrounding blanks, and anything else tests false.
 * LeadingNumber reads the numeric start of a text and gives 0 when there is none.
 */
#include "services/typed_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace quillcart {
namespace {

TEST(GridNumbers, StrictAndLeadingConversions) {
  EXPECT_EQ(StrictNumber(" 2.5 "), 2.5);
  EXPECT_EQ(StrictNumber("-1"), -1);
  EXPECT_EQ(StrictNumber("+2"), 2);
  EXPECT_FALSE(StrictNumber(""));
  EXPECT_FALSE(StrictNumber("2kg"));
  EXPECT_FALSE(StrictNumber("$5"));
  EXPECT_EQ(LeadingNumber("12.5kg"), 12.5);
  // A "$" is not part of a number for either conversion. Here it leaves no leading digits, so the
  // result is 0.
  EXPECT_EQ(LeadingNumber("$5"), 0);
  EXPECT_EQ(LeadingNumber("7"), 7);
  EXPECT_EQ(LeadingNumber("-3x"), -3);
  EXPECT_EQ(LeadingNumber(""), 0);
  // The message quotes the text; for empty input it shows two bare quotes.
  EXPECT_EQ(NotANumberMessage(""), "'' is not a valid floating point value");
}

// filter is a function pointer, so one table covers every box. accept and beep are the expected
// KeyVerdict fields.
struct KeyCase {
  const char* name;
  KeyVerdict (*filter)(char);
  char key;
  bool accept;
  bool beep;
};

class BoxKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BoxKeys, AcceptOrRefuse) {
  const KeyCase& c = GetParam();
  KeyVerdict v = c.filter(c.key);
  EXPECT_EQ(v.accept, c.accept);
  EXPECT_EQ(v.beep, c.beep);
}

// Enter is refused quietly in the label, quantity and price boxes, while other refused keys beep.
// The number box takes a minus, a dot and backspace, but the digit, quantity and price-checking
// boxes refuse a dot. The price box accepts a letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxKeys,
    ::testing::Values(KeyCase{"NumberDigit", NumberBoxKey, '7', true, false},
                      KeyCase{"NumberMinus", NumberBoxKey, '-', true, false},
                      KeyCase{"NumberDot", NumberBoxKey, '.', true, false},
                      KeyCase{"NumberBackspace", NumberBoxKey, '\b', true, false},
                      KeyCase{"NumberLetter", NumberBoxKey, 'a', false, true},
                      KeyCase{"DigitDot", DigitBoxKey, '.', false, true},
                      KeyCase{"DigitDigit", DigitBoxKey, '0', true, false},
                      KeyCase{"LabelLess", OptionLabelKey, '<', false, true},
                      KeyCase{"LabelGreater", OptionLabelKey, '>', false, true},
                      KeyCase{"LabelQuote", OptionLabelKey, '"', false, true},
                      KeyCase{"LabelEnter", OptionLabelKey, '\r', false, false},
                      KeyCase{"LabelApostrophe", OptionLabelKey, '\'', true, false},
                      KeyCase{"QuantityEnterQuiet", QuantityBoxKey, '\r', false, false},
                      KeyCase{"QuantityDot", QuantityBoxKey, '.', false, true},
                      KeyCase{"PriceEnterQuiet", PriceBoxKey, '\r', false, false},
                      KeyCase{"PriceLetter", PriceBoxKey, 'x', true, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart
