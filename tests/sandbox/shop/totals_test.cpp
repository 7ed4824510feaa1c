// Totals of one small cart under each setting, against figures worked out
// by hand. The cart: A at $10.00 x 2 weighing 1.5 each, and B at $5.25 x 1
// weighing 0.5 (sub total $25.25, quantity 3, weight 3.5). Rounding is to
// the nearest cent, halves away from zero.

#include "sandbox/shop/totals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillcart::sandbox {
namespace {

// Cases are written positionally, in this field order; the defaults cover cases that stop early,
// such as those without an expected minimum_met.
struct TotalsCase {
  const char* name;
  const char* shipping;
  const char* discount = "";
  const char* handling = "";
  const char* insurance = "";
  const char* minimum = "";
  // Index of the shipping method; UserChoiceOutOfRangeTakesTheFirst shows that an index past the
  // end falls back to method 0.
  std::size_t choice = 0;
  // Marks line B as shipping free, so it is left out of weight-based shipping.
  bool b_ships_free = false;
  // Marks line A with no_minimum, so it does not count towards the minimum order.
  bool a_exempt = false;
  // expected, in cents
  std::int64_t discount_off = 0;
  std::int64_t shipping_charge = 0;
  std::int64_t handling_charge = 0;
  std::int64_t insurance_charge = 0;
  std::int64_t total = 0;
  bool minimum_met = true;
};

// Quantities and weights are in thousandths: 2000 is 2 units and 1500 is 1.5 lb, giving 2 x 1.5 +
// 0.5 = 3.5 lb; prices are in cents.
std::vector<CartLine> SampleCart(bool b_ships_free, bool a_exempt) {
  CartLine a;
  a.sku = "A";
  a.price = Money::Cents(1000);
  a.quantity = 2000;
  a.weight = 1500;
  a.no_minimum = a_exempt;
  CartLine b;
  b.sku = "B";
  b.price = Money::Cents(525);
  b.quantity = 1000;
  b.weight = 500;
  b.ship_free = b_ships_free;
  return {a, b};
}

// A single $5 method, so shipping is 500 cents in every Rules case.
constexpr const char* kGround = "~type=0~chart=Ground = $5;\r\n";

class TotalsTest : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(TotalsTest, MatchesTheHandWorkedFigures) {
  const TotalsCase& c = GetParam();
  const Fields settings = {{"discount", c.discount}, {"handling", c.handling}, {"insurance", c.insurance},
                           {"minimum", c.minimum}, {"shipping", c.shipping}};
  // The settings go in under the same field names the shipping upload uses; the sub total is 2525
  // in every case, whatever the settings.
  const Totals totals = ComputeTotals(SampleCart(c.b_ships_free, c.a_exempt), settings, c.choice);
  EXPECT_EQ(totals.sub_total.cents(), 2525);
  EXPECT_EQ(totals.discount.cents(), c.discount_off);
  EXPECT_EQ(totals.shipping.cents(), c.shipping_charge);
  EXPECT_EQ(totals.handling.cents(), c.handling_charge);
  EXPECT_EQ(totals.insurance.cents(), c.insurance_charge);
  // total = sub total - discount + shipping + handling + insurance; for example UserChoice gives
  // 2525 + 1500 = 4025.
  EXPECT_EQ(totals.total.cents(), c.total);
  EXPECT_EQ(totals.minimum_met, c.minimum_met);
  // The message is checked only when the minimum is missed; every such case uses the caption "Buy
  // more.".
  if (!c.minimum_met) {
    EXPECT_EQ(totals.minimum_message, "Buy more.");
  }
}

// Shipping types 0 to 5 in turn. Charts list break-price pairs, and the last break not above the
// measure applies: quantity 3 in Ground's ";0-5;3-4;" gives $4.00, and in Air's ";0-9;10-12;"
// gives $9.00.
INSTANTIATE_TEST_SUITE_P(
    Methods, TotalsTest,
    ::testing::Values(
        // User choice: the second entry.
        TotalsCase{"UserChoice", "~type=0~chart=Standard Ground = $5;\r\nSecond Day = $15;\r\nOvernight = $25;\r\n",
                   "", "", "", "", 1, false, false, 0, 1500, 0, 0, 4025},
        TotalsCase{"UserChoiceOutOfRangeTakesTheFirst", "~type=0~chart=Standard Ground = $5;\r\nAir = $15;\r\n", "", "",
                   "", "", 7, false, false, 0, 500, 0, 0, 3025},
        // Rate calculation: 2.00 + 1.10 x 3.5 lb = 5.85.
        TotalsCase{"RateByWeight", "~type=1~shipping=byweight~base=2.00~message=Calculated~rate=1.10~minimum=0.00",
                   "", "", "", "", 0, false, false, 0, 585, 0, 0, 3110},
        // 2.00 + 0.10 x $25.25 = 2.00 + 2.525, which rounds to 2.53.
        TotalsCase{"RateByTotalRoundsHalfUp", "~type=1~shipping=bytotal~base=2.00~rate=0.1", "", "", "", "", 0, false,
                   false, 0, 453, 0, 0, 2978},
        // 1.50 x 3 = 4.50, below the minimum charge of 6.00.
        TotalsCase{"RateByQuantityAtLeastTheMinimum", "~type=1~shipping=byquantity~rate=1.5~minimum=6.00", "", "", "",
                   "", 0, false, false, 0, 600, 0, 0, 3125},
        // B ships free: 2.00 + 1.10 x 3.0 lb = 5.30.
        TotalsCase{"FreeShippingLinesAreNotWeighed", "~type=1~shipping=byweight~base=2.00~rate=1.10", "", "", "", "", 0,
                   true, false, 0, 530, 0, 0, 3055},
        // Multiple base rates: Air 9.00 + 0.75 x 3 = 11.25.
        TotalsCase{"MultipleBaseRate", "~type=2~shipping=byquantity~rate=0.75~chart=Ground = $4;\r\nAir = $9;\r\n", "",
                   "", "", "", 1, false, false, 0, 1125, 0, 0, 3650},
        // One chart by total: $25.25 falls in the row from 20.
        TotalsCase{"ChartByTotal", "~type=3~comparison=bytotal~chart=;0-5;20-7.5;30-9;\n", "", "", "", "", 0, false,
                   false, 0, 750, 0, 0, 3275},
        // A break point equal to the weight applies.
        TotalsCase{"ChartByWeightAtTheBreak", "~type=3~comparison=byweight~chart=;0-5;3.5-6;\n", "", "", "", "", 0,
                   false, false, 0, 600, 0, 0, 3125},
        TotalsCase{"MultipleChartSecond", "~type=4~comparison=byquantity~chart=Ground;0-5;3-4;\nAir;0-9;10-12;\n", "",
                   "", "", "", 1, false, false, 0, 900, 0, 0, 3425},
        TotalsCase{"MultipleChartFirst", "~type=4~comparison=byquantity~chart=Ground;0-5;3-4;\nAir;0-9;10-12;\n", "",
                   "", "", "", 0, false, false, 0, 400, 0, 0, 2925},
        // Carrier stand-in, Ground only: 8.00 + 0.75 x 4 whole pounds + 1.00 added = 12.00.
        TotalsCase{"CarrierStandIn", "~type=5~base=1.00~origin=US~service=0;0;0;0;0;0;1;0;0;0;0;", "", "", "", "", 0,
                   false, false, 0, 1200, 0, 0, 3725},
        TotalsCase{"CarrierWithoutServicesTakesTheFallback", "~type=5~service=0;0;0;0;0;0;0;0;0;0;0;~fallprice=9.99",
                   "", "", "", "", 0, false, false, 0, 999, 0, 0, 3524}),
    [](const auto& info) { return std::string(info.param.name); });

// Discounts need the measure to pass the point strictly, yet a minimum is met at exactly its rate.
// Comparisons 0, 1 and 2 measure dollars, weight and quantity, and ship=0 turns the minimum off.
INSTANTIATE_TEST_SUITE_P(
    Rules, TotalsTest,
    ::testing::Values(
        TotalsCase{"HandlingFlat", kGround, "", "~base=2.00~caption=Handling:~minimum=0.00~rate=0.00~type=0", "", "", 0,
                   false, false, 0, 500, 200, 0, 3225},
        // 1.00 + 0.05 x $25.25 = 1.00 + 1.2625 -> 2.26.
        TotalsCase{"HandlingByTotal", kGround, "", "~base=1.00~caption=Handling:~rate=0.05~type=1", "", "", 0, false,
                   false, 0, 500, 226, 0, 3251},
        // 0.40 x 3.5 lb = 1.40, below the minimum of 3.00.
        TotalsCase{"HandlingByWeightAtLeastTheMinimum", kGround, "", "~base=0~minimum=3.00~rate=0.4~type=3", "", "", 0,
                   false, false, 0, 500, 300, 0, 3325},
        // 0.50 + 0.25 x 3 = 1.25.
        TotalsCase{"InsuranceByQuantity", kGround, "", "", "~base=0.50~caption=Insurance:~rate=0.25~type=2", "", 0,
                   false, false, 0, 500, 0, 125, 3150},
        // 10 % of $25.25 = 2.525 -> 2.53, as the total exceeds 20.
        TotalsCase{"PercentDiscountOverATotal", kGround, "~compare=0~point=20~caption=Off~savings=10~type=0", "", "",
                   "", 0, false, false, 253, 500, 0, 0, 2772},
        // The quantity must exceed the point: 3 does not exceed 3.
        TotalsCase{"FlatDiscountNeedsMoreThanThePoint", kGround, "~compare=1~point=3~savings=5~type=1", "", "", "", 0,
                   false, false, 0, 500, 0, 0, 3025},
        TotalsCase{"FlatDiscountOverAQuantity", kGround, "~compare=1~point=2~savings=5~type=1", "", "", "", 0, false,
                   false, 500, 500, 0, 0, 2525},
        TotalsCase{"FlatDiscountIsCappedAtTheSubTotal", kGround, "~compare=0~point=0~savings=100~type=1", "", "", "",
                   0, false, false, 2525, 500, 0, 0, 500},
        TotalsCase{"MinimumDollarNotReached", kGround, "", "", "", "~comparison=0~caption=Buy more.~rate=30~ship=1", 0,
                   false, false, 0, 500, 0, 0, 3025, false},
        TotalsCase{"MinimumQuantityReachedExactly", kGround, "", "", "", "~comparison=2~caption=Buy more.~rate=3~ship=1",
                   0, false, false, 0, 500, 0, 0, 3025, true},
        TotalsCase{"MinimumWeightNotReached", kGround, "", "", "", "~comparison=1~caption=Buy more.~rate=4~ship=1", 0,
                   false, false, 0, 500, 0, 0, 3025, false},
        // A is exempt, so only B's $5.25 counts against $10.
        TotalsCase{"ExemptLinesDoNotCountTowardsTheMinimum", kGround, "", "", "",
                   "~comparison=0~caption=Buy more.~rate=10~ship=1", 0, false, true, 0, 500, 0, 0, 3025, false},
        TotalsCase{"MinimumSwitchedOff", kGround, "", "", "", "~comparison=0~caption=Buy more.~rate=30~ship=0", 0,
                   false, false, 0, 500, 0, 0, 3025, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The break reached by the quantity replaces the base price, and the adjustment is added after: at
// 9 the unit is $5.00 + $1.50 = $6.50 (9 x 6.50 = 58.50); from 10 it is $6.00, from 25 $5.50, and
// at 1.5 units $6.50 x 1.5 = $9.75.
TEST(CartLineTest, QuantityBreaksAndOptionsMakeTheUnitPrice) {
  CartLine line;
  line.price = Money::Cents(500);
  line.adjustment = Money::Cents(150);
  line.breaks = "10-4.50;25-4.00;";
  struct { std::int64_t quantity; std::int64_t unit; std::int64_t extended; } rows[] = {
      {9000, 650, 5850}, {10000, 600, 6000}, {24000, 600, 14400}, {25000, 550, 13750}, {1500, 650, 975}};
  for (const auto& row : rows) {
    line.quantity = row.quantity;
    EXPECT_EQ(line.UnitPrice().cents(), row.unit) << row.quantity;
    EXPECT_EQ(line.Extended().cents(), row.extended) << row.quantity;
  }
}

// The $ and the sign may come in either order, surrounding spaces are trimmed, and fractions of a
// cent round (0.005 to 1 cent, 0.004 to 0); commas, a second point, letters, exponents, an empty
// or bare $, and "99999999999" all give nullopt.
TEST(MoneyTest, ParsesAmountsAndRefusesTheRest) {
  struct { const char* text; std::optional<std::int64_t> cents; } rows[] = {
      {"$12.5", 1250}, {"12.50", 1250}, {"-1.5", -150}, {"$-1.5", -150}, {"0.005", 1}, {"0.004", 0},
      {"12,5", std::nullopt}, {"1,000", std::nullopt}, {"$1,299", std::nullopt}, {" 3 ", 300},   {"", std::nullopt}, {"$", std::nullopt}, {"1.2.3", std::nullopt},
      {"12abc", std::nullopt}, {"99999999999", std::nullopt}, {"1e5", std::nullopt}};
  for (const auto& row : rows) {
    const auto parsed = Money::Parse(row.text);
    EXPECT_EQ(parsed ? std::optional<std::int64_t>(parsed->cents()) : std::nullopt, row.cents) << row.text;
  }
  // Text puts the sign before the $ and always shows two decimals; INT64_MIN is printed in full
  // without overflowing.
  EXPECT_EQ(Money::Cents(-500).Text(), "-$5.00");
  EXPECT_EQ(Money::Cents(1205).Text(), "$12.05");
  EXPECT_EQ(MaxOrderText(), "$99,999,999.99");
  EXPECT_EQ(Money::Cents(INT64_MIN).Text(), "-$92233720368547758.08");
}

// Sums and differences stop at the int64 ends instead of wrapping. MulDivRound(a, b, c) gives a x
// b / c rounded: 1999 x 1500 / 1000 = 2998.5 becomes 2999, and results past either end stop there
// too.
TEST(MoneyTest, ArithmeticHoldsAtTheEndsInsteadOfWrapping) {
  struct { const char* name; Money result; std::int64_t cents; } rows[] = {
      {"SumPastTheTop", Money::Cents(INT64_MAX) + Money::Cents(1), INT64_MAX},
      {"SumPastTheBottom", Money::Cents(INT64_MIN) + Money::Cents(-1), INT64_MIN},
      {"DifferencePastTheTop", Money::Cents(1) - Money::Cents(INT64_MIN), INT64_MAX},
      {"DifferencePastTheBottom", Money::Cents(-2) - Money::Cents(INT64_MAX), INT64_MIN},
      {"ProductPastTheTop", Money::Cents(MulDivRound(INT64_MAX / 2, 100000000, 1000)), INT64_MAX},
      {"ProductPastTheBottom", Money::Cents(MulDivRound(-(INT64_MAX / 2), 100000000, 1000)), INT64_MIN},
      {"InRange", Money::Cents(MulDivRound(1999, 1500, 1000)), 2999}};
  for (const auto& row : rows) EXPECT_EQ(row.result.cents(), row.cents) << row.name;
}

struct LineCase {
  const char* name;
  std::int64_t price_cents;
  std::int64_t adjustment_cents;
  const char* breaks;
  std::int64_t quantity;  // thousandths
  // When set, the line must be refused and both CheckLine's message and the totals' refusal must
  // contain it.
  const char* says;       // nullptr: the line passes
};

class CheckLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CheckLineTest, RefusesWhatWouldMakeAWrongAmount) {
  const LineCase& c = GetParam();
  CartLine line;
  line.sku = "S1";
  line.price = Money::Cents(c.price_cents);
  line.adjustment = Money::Cents(c.adjustment_cents);
  line.breaks = c.breaks;
  line.quantity = c.quantity;
  std::string message;
  // CheckLine returns true when the line passes and fills `message` only when it refuses.
  EXPECT_EQ(CheckLine(line, message), c.says == nullptr) << message;
  if (c.says) {
    EXPECT_THAT(message, ::testing::HasSubstr(c.says));
  }
  // The totals of a cart holding it say the same.
  const Totals totals = ComputeTotals({line}, {}, 0);
  if (c.says) {
    EXPECT_THAT(totals.refusal, ::testing::HasSubstr(c.says));
  } else {
    EXPECT_EQ(totals.refusal, "");
  }
}

// LargestOrderExactly: 999999999 cents x 10 is $99,999,999.90, but a cent more on the unit gives
// $100,000,000.00. UnitPriceAbove is refused at quantity 0.001 because the unit price alone
// exceeds the limit. ProductBeyondSixtyFourBits: 99999999900000 cents x 100000 is about 1e19, past
// INT64_MAX.
INSTANTIATE_TEST_SUITE_P(
    Lines, CheckLineTest,
    ::testing::Values(
        LineCase{"Plain", 500, 0, "", 1000, nullptr},
        LineCase{"BreaksInForce", 500, 0, "10-4.50;25-4.00;", 30000, nullptr},
        LineCase{"NegativeBreakNotYetReached", 5000, 0, "2--50.00;", 1000, "below nothing"},
        LineCase{"NegativeBreakReached", 5000, 0, "2--50.00;", 2000, "below nothing"},
        LineCase{"BreakWithAComma", 500, 0, "10-4,50;", 1000, "comma"},
        LineCase{"BreakNotUnderstood", 500, 0, "ten-4.50;", 1000, "not understood"},
        LineCase{"BreakAtNoQuantity", 500, 0, "0-4.50;", 1000, "not understood"},
        LineCase{"OptionsBelowNothing", 500, -600, "", 1000, "below nothing"},
        LineCase{"LargestOrderExactly", 999999999, 0, "", 10000, nullptr},
        LineCase{"ACentAboveTheLargestOrder", 999999999, 1, "", 10000, "at most $99,999,999.99"},
        LineCase{"UnitPriceAboveTheLargestOrder", 10000000000, 0, "", 1, "at most $99,999,999.99"},
        // The options of the report: 1,000 x $999,999,999 at 100,000 each
        // overflows 64 bits; it is refused, not wrapped to a negative order.
        LineCase{"ProductBeyondSixtyFourBits", 0, 99999999900000, "", 100000000, "at most $99,999,999.99"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChargeCase {
  const char* name;
  // The name of the settings field the text is uploaded in.
  const char* setting;  // the field it goes in
  const char* text;
  const char* says;
};

class ChargeRangeTest : public ::testing::TestWithParam<ChargeCase> {};

// Charges come from the merchant's settings; an order is never taken at a
// negative or overflowing one.
TEST_P(ChargeRangeTest, RefusesTheOrder) {
  const ChargeCase& c = GetParam();
  Fields settings = {{"shipping", kGround}};
  // A shipping case replaces kGround instead of adding a second shipping field.
  if (std::string(c.setting) == "shipping") settings.clear();
  settings.emplace_back(c.setting, c.text);
  const Totals totals = ComputeTotals(SampleCart(false, false), settings, 0);
  EXPECT_THAT(totals.refusal, ::testing::HasSubstr(c.says));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ChargeRangeTest,
    ::testing::Values(
        ChargeCase{"NegativeShipping", "shipping", "~type=0~chart=Ground = $-5;\r\n", "shipping charge comes to less"},
        ChargeCase{"ShippingAboveTheLargestOrder", "shipping", "~type=0~chart=Freight = $100000000;\r\n",
                   "shipping charge of this one"},
        ChargeCase{"RateTimesTotalAboveTheLargestOrder", "shipping",
                   "~type=1~shipping=bytotal~rate=999999999~base=999999999", "shipping charge of this one"},
        ChargeCase{"NegativeHandling", "handling", "~base=-2.00~minimum=-1~caption=Handling:~type=0", "handling charge comes"},
        ChargeCase{"InsuranceAboveTheLargestOrder", "insurance", "~base=999999999~caption=Insurance:~type=0",
                   "insurance charge of this one"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart::sandbox
