/*
 * Tests the shipping value table and the text helpers the form and its save path share. The table
 * is checked for unique case-folded names, fresh-account defaults, role-to-name mapping and amount
 * ranges. The helpers covered are: CRLF list texts, "name = $rate;" choice entries, and chart
 * texts of "break-charge;" rows with their row and chart limits. Chart editing (sort, break point
 * add or modify, zero base rate) is checked to always keep the zero row. The rest cover UPS
 * service flags, rate normalisation, rounding, key filtering, discount capping, message cleaning,
 * the calculation example text and the range check used before saving.
 */
#include "settings/shipping_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "services/text_ops.h"

namespace quillcart {
namespace {

// Gives each parameterised case its `name` as the test name suffix; GoogleTest requires these to
// be unique within a suite and made only of letters, digits and underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// ---- The table -------------------------------------------------------------

TEST(ShippingValueTable, NamesEveryValueOnceWithItsFreshAccountDefault) {
  // Names are case-folded before insertion, so two names differing only in letter case count as a
  // duplicate, in line with the case-insensitive lookup below.
  std::set<std::string> names;
  for (const ShippingValue& value : ShippingValues()) {
    EXPECT_TRUE(names.insert(FoldCase(value.name)).second) << value.name << " appears twice";
  }
  // Forty-two distinct names; the role test checks that the table size also equals the role count.
  EXPECT_EQ(names.size(), 42u);
  struct Expect {
    const char* name;
    const char* loads_as;  // from an empty stored value
  };
  // Each listed value with the text it loads as when its stored text is empty.
  const Expect fresh[] = {
      {"OSta", "0"},
      {"OShp", "Standard Ground = $5;\r\nSecond Day = $15;\r\nOvernight = $25;\r\n"},
      {"OWgt", "0.00"}, {"OBase", "0.00"}, {"OSmg", "Shipping Charges Automatically Calculated"},
      {"OSmin", "0.00"}, {"OSCompareType", "0"}, {"OBaseChart", ""}, {"RateChartComparison", "0"},
      {"RateChartChoices", ""}, {"UPSOrig", "0"}, {"UPSOrigZip", ""},
      {"UPSService", "1;1;1;1;1;1;1;0;0;0;0;"}, {"MinimumShipping", "0"},
      {"MinimumMessage",
       "You have not purchased the minimum required products.  Please click your browser's back button to "
       "continue."},
      {"GlobalDisType", "0"}, {"GlobalDisComValue", "0"}, {"GlobalDisRate", "0"},
      {"GlobalDisLabel", "Order Discount"}, {"HandlingType", "0"}, {"HandlingLabel", "Handling Charge:"},
      {"InsuranceMinimum", "0.00"}, {"InsuranceLabel", "Insurance Charge:"},
  };
  for (const Expect& e : fresh) {
    const ShippingValue* value = FindShippingValue(e.name);
    ASSERT_NE(value, nullptr) << e.name;
    // An empty stored text gives the default.
    EXPECT_EQ(WithDefault(*value, ""), e.loads_as) << e.name;
    // Any non-empty stored text is returned unchanged, even for values whose default is empty.
    EXPECT_EQ(WithDefault(*value, "7"), "7") << e.name;
  }
  // Stored names are matched without regard to letter case.
  EXPECT_EQ(FindShippingValue("osta"), FindShippingValue("OSta"));
  // An unknown name gives null rather than some other row.
  EXPECT_EQ(FindShippingValue("NoSuchValue"), nullptr);
}

// Code outside the table names values by role: a role that lands on another
// row would read or write the wrong stored value.
TEST(ShippingValueTable, EachRoleNamesItsStoredValue) {
  using S = ShippingSetting;
  // Each role with the stored name its table row must carry.
  const std::pair<ShippingSetting, const char*> roles[] = {
      {S::kMethod, "OSta"}, {S::kUserChoices, "OShp"}, {S::kUnitRate, "OWgt"}, {S::kBaseRate, "OBase"},
      {S::kShippingMessage, "OSmg"}, {S::kMinimumCharge, "OSmin"}, {S::kCompareType, "OSCompareType"},
      {S::kBaseRates, "OBaseChart"}, {S::kChartComparison, "RateChartComparison"}, {S::kRateChart, "RateChartData"},
      {S::kNamedCharts, "MRateChartData"}, {S::kChartNames, "RateChartChoices"}, {S::kUpsOrigin, "UPSOrig"},
      {S::kUpsPickup, "UPSPickup"}, {S::kUpsPackage, "UPSPackage"}, {S::kUpsPostalCode, "UPSOrigZip"},
      {S::kUpsAdditionalCost, "UPSBaseRate"}, {S::kUpsFallbackPrice, "UPSFallPrice"},
      {S::kUpsFallbackMessage, "UPSFallMessage"}, {S::kUpsServices, "UPSService"},
      {S::kMinimumEnabled, "MinimumShipping"}, {S::kMinimumComparison, "MinimumComparison"},
      {S::kMinimumAmount, "MinimumRate"}, {S::kMinimumMessage, "MinimumMessage"},
      {S::kDiscountEnabled, "GlobalDisEnabled"}, {S::kDiscountType, "GlobalDisType"},
      {S::kDiscountComparison, "GlobalDisComparison"}, {S::kDiscountThreshold, "GlobalDisComValue"},
      {S::kDiscountRate, "GlobalDisRate"}, {S::kDiscountCaption, "GlobalDisLabel"},
      {S::kHandlingEnabled, "HandlingEnabled"}, {S::kHandlingKind, "HandlingType"}, {S::kHandlingBase, "HandlingBase"},
      {S::kHandlingRate, "HandlingRate"}, {S::kHandlingMinimum, "HandlingMinimum"},
      {S::kHandlingCaption, "HandlingLabel"}, {S::kInsuranceEnabled, "InsuranceEnabled"},
      {S::kInsuranceKind, "InsuranceType"}, {S::kInsuranceBase, "InsuranceBase"}, {S::kInsuranceRate, "InsuranceRate"},
      {S::kInsuranceMinimum, "InsuranceMinimum"}, {S::kInsuranceCaption, "InsuranceLabel"},
  };
  // The table has exactly one row per role, so every role maps to a row.
  EXPECT_EQ(ShippingValues().size(), static_cast<std::size_t>(S::kCount));
  for (const auto& [role, name] : roles) EXPECT_STREQ(StoredName(role), name);
}

// ---- List texts and choice entries ------------------------------------------

struct ListCase {
  // Case name, input text and the entries it should split into.
  const char* name;
  const char* text;
  std::vector<std::string> entries;
};

class ListTextTest : public ::testing::TestWithParam<ListCase> {};

// TextToList must split the text into exactly the expected entries.
TEST_P(ListTextTest, SplitsAtEveryKindOfLineBreak) { EXPECT_EQ(TextToList(GetParam().text), GetParam().entries); }

INSTANTIATE_TEST_SUITE_P(
    Lists, ListTextTest,
    ::testing::Values(ListCase{"CrLf", "a\r\nb\r\n", {"a", "b"}}, ListCase{"LfAndCr", "a\nb\rc", {"a", "b", "c"}},
                      ListCase{"NoFinalBreak", "a\r\nb", {"a", "b"}}, ListCase{"Empty", "", {}},
                      ListCase{"EmptyEntryInside", "a\r\n\r\nb\r\n", {"a", "", "b"}}),
    CaseName<ListCase>);

TEST(ListText, WritesEachEntryWithCrLf) {
  // Every entry, the last included, is followed by CRLF, so writing a split list restores CRLF
  // text exactly; an empty list writes nothing.
  EXPECT_EQ(ListToText({"Ground", "Air"}), "Ground\r\nAir\r\n");
  EXPECT_EQ(ListToText({}), "");
}

struct SplitCase {
  // `choice` and `rate` are the expected results of SplitChoiceEntry with part 0 and part 1.
  const char* name;
  const char* entry;
  const char* choice;
  const char* rate;
};

class SplitChoiceTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitChoiceTest, NameBeforeTheMarkerRateUpToTheLastCharacter) {
  // Part 0 is the choice name and part 1 its rate.
  EXPECT_EQ(SplitChoiceEntry(GetParam().entry, 0), GetParam().choice);
  EXPECT_EQ(SplitChoiceEntry(GetParam().entry, 1), GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SplitChoiceTest,
    ::testing::Values(SplitCase{"Sample", "Standard Ground = $5;", "Standard Ground", "5"},
                      SplitCase{"FirstMarkerCounts", "A = $1 = $2;", "A", "1 = $2"},
                      SplitCase{"NoMarker", "Pick up at the shop", "Pick up at the shop", ""},
                      SplitCase{"MarkerAtTheEnd", "Free = $", "Free", ""},
                      SplitCase{"OneCharacterAfter", "Free = $;", "Free", ""},
                      SplitCase{"Empty", "", "", ""}),
    CaseName<SplitCase>);

// ---- Charts -------------------------------------------------------------------

struct ChartCase {
  // Case name, stored chart text and the rows it should parse into.
  const char* name;
  std::string text;
  ChartRows rows;
};

class TextToChartTest : public ::testing::TestWithParam<ChartCase> {};

// TextToChart must parse the text into exactly the expected rows.
TEST_P(TextToChartTest, ReadsTheRows) { EXPECT_EQ(TextToChart(GetParam().text), GetParam().rows); }

INSTANTIATE_TEST_SUITE_P(
    Texts, TextToChartTest,
    ::testing::Values(ChartCase{"Empty", "", {{"0", "0"}}},
                      ChartCase{"Single", ";0-5;10-7.5;\n", {{"0", "5"}, {"10", "7.5"}}},
                      ChartCase{"NamedLine", "Ground;0-5;\n", {{"0", "5"}}},
                      ChartCase{"WithoutLf", ";0-5;10-7.5;", {{"0", "5"}, {"10", "7.5"}}},
                      ChartCase{"DashInNameIsCut", "Air-Mail;0-9;\n", {{"0", "9"}}},
                      ChartCase{"NoSemicolon", "garbage without rows", {{"0", "0"}}},
                      ChartCase{"BinaryBytes", std::string(";0-\x01\xff;\0;", 7), {{"0", std::string("\x01\xff")}, {"", ""}}}),
    CaseName<ChartCase>);

TEST(Chart, TextRoundTripsAndEndsWithOneLf) {
  const std::string text = ";0-5;10-7.5;\n";
  // ChartToText leaves out the leading name slot, so the test adds ";" to compare with the stored
  // form. An empty chart still writes its single LF.
  EXPECT_EQ(";" + ChartToText(TextToChart(text)), ";0-5;10-7.5;\n");
  EXPECT_EQ(ChartToText({}), "\n");
}

TEST(Chart, AHugeStoredChartIsCutAtTheRowLimit) {
  std::string text = ";";
  // 5000 rows with break points 0 upward, far past the limit.
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + "-1;";
  ChartRows rows = TextToChart(text + "\n");
  ASSERT_EQ(rows.size(), kMaxChartRows);
  // Break points start at 0, so a last kept row of "998" shows the rows past the limit are dropped
  // from the end.
  EXPECT_EQ(rows.back().break_point, "998");
}

struct LineCase {
  const char* name;
  const char* text;
  // `n` counts lines from 0; `line` is the expected text without its LF.
  std::size_t n;
  const char* line;
};

class ChartLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ChartLineTest, ReturnsOnlyCompleteLines) {
  // A line counts only when its LF follows. The returned line has no LF, and a line past the end
  // or missing its LF gives empty text.
  EXPECT_EQ(ChartLine(GetParam().text, GetParam().n), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ChartLineTest,
    ::testing::Values(LineCase{"First", "Ground;0-5;\nAir;0-9;10-12;\n", 0, "Ground;0-5;"},
                      LineCase{"Second", "Ground;0-5;\nAir;0-9;10-12;\n", 1, "Air;0-9;10-12;"},
                      LineCase{"PastTheEnd", "Ground;0-5;\n", 1, ""},
                      LineCase{"LastLineWithoutLf", "Ground;0-5;\nAir;0-9;", 1, ""}),
    CaseName<LineCase>);

TEST(ChartSet, LoadsEachNameWithItsLineAndCutsAtTheChartLimit) {
  // Names and chart lines are paired by position, so slot 1 holds Air's line.
  ChartSet set = ChartSetFromStore("Ground\r\nAir\r\n", "Ground;0-5;\nAir;0-9;10-12;\n");
  ASSERT_EQ(set.names, (std::vector<std::string>{"Ground", "Air"}));
  EXPECT_EQ(TextToChart(set.charts[1]), (ChartRows{{"0", "9"}, {"10", "12"}}));

  // A last line without its LF loads as the zero row alone.
  set = ChartSetFromStore("Ground\r\nAir\r\n", "Ground;0-5;\nAir;0-9;");
  EXPECT_EQ(TextToChart(set.charts[1]), (ChartRows{{"0", "0"}}));

  std::string names;
  // 200 names, more than the chart limit, with no chart text at all.
  for (int i = 0; i < 200; ++i) names += "Chart " + std::to_string(i) + "\r\n";
  set = ChartSetFromStore(names, "");
  EXPECT_EQ(set.names.size(), kMaxCharts);
  // Slots stay as many as names even when there is no chart text, so indexing charts by a name's
  // index stays in range.
  EXPECT_EQ(set.charts.size(), kMaxCharts);
}

TEST(ChartSet, RemovingTheMiddleChartKeepsTheOthersInOrder) {
  ChartSet set = ChartSetFromStore("Ground\r\nAir\r\nSea\r\n", "Ground;0-5;\nAir;0-9;\nSea;0-1;20-2;\n");
  // Removing index 1 shifts Sea down to slot 1 with its rows.
  ASSERT_TRUE(RemoveChart(set, 1));
  EXPECT_EQ(set.names, (std::vector<std::string>{"Ground", "Sea"}));
  EXPECT_EQ(MultipleChartText(set), "Ground;0-5;\nSea;0-1;20-2;\n");
  // After the removal only two charts remain, so index 2 is out of range and refused.
  EXPECT_FALSE(RemoveChart(set, 2));
  // A renamed chart is written under its new name.
  set.names[0] = "Road";
  // Lines are built from the current names, so the rename carries Ground's rows.
  EXPECT_EQ(MultipleChartText(set), "Road;0-5;\nSea;0-1;20-2;\n");
  // A set with no charts writes empty text.
  EXPECT_EQ(MultipleChartText({}), "");
}

TEST(SortChartRows, OrdersByNumberDropsEmptiedRowsAndFindsTheSelection) {
  int selected = 0;
  // Break points are ordered as numbers (3.5 before 20, 100 last, not text order), and the row
  // with both texts empty is dropped. `selected` is set to where "20" ends up, index 2.
  ChartRows rows = SortChartRows({{"0", "5"}, {"20", "9"}, {"", ""}, {"3.5", "6"}, {"100", "1"}}, "20", selected);
  EXPECT_EQ(rows, (ChartRows{{"0", "5"}, {"3.5", "6"}, {"20", "9"}, {"100", "1"}}));
  EXPECT_EQ(selected, 2);
  SortChartRows(rows, "", selected);
  // An empty selection text finds no row and gives -1.
  EXPECT_EQ(selected, -1);
}

struct BreakPointCase {
  const char* name;
  // Rows before the call, the break point and charge entered, the rows expected after, and the
  // expected result flags and selection.
  ChartRows before;
  const char* break_point;
  const char* charge;
  ChartRows after;
  bool matched;
  bool zero_changed;
  int selected;
};

class BreakPointTest : public ::testing::TestWithParam<BreakPointCase> {};

TEST_P(BreakPointTest, AddsOrModifies) {
  const BreakPointCase& c = GetParam();
  ChartRows rows = c.before;
  // ApplyBreakPoint edits `rows` in place and reports what it did.
  BreakPointResult result = ApplyBreakPoint(rows, c.break_point, c.charge);
  EXPECT_EQ(rows, c.after);
  EXPECT_EQ(result.matched, c.matched);
  EXPECT_EQ(result.zero_changed, c.zero_changed);
  EXPECT_EQ(result.selected, c.selected);
  // No case fills the chart, so a new row is never refused here.
  EXPECT_FALSE(result.refused);
}

INSTANTIATE_TEST_SUITE_P(
    BreakPoints, BreakPointTest,
    ::testing::Values(
        BreakPointCase{"AddedBetween", {{"0", "5"}, {"20", "8"}}, "10", "7",
                       {{"0", "5"}, {"10", "7"}, {"20", "8"}}, false, false, 1},
        BreakPointCase{"ExistingChangesItsCharge", {{"0", "5"}, {"10", "7"}, {"20", "8"}}, "20", "9",
                       {{"0", "5"}, {"10", "7"}, {"20", "9"}}, true, false, -1},
        BreakPointCase{"SameNumberOtherText", {{"0", "5"}, {"20", "8"}}, "20.0", "9", {{"0", "5"}, {"20", "9"}},
                       true, false, -1},
        BreakPointCase{"ZeroRow", {{"0", "5"}, {"20", "8"}}, "0", "4", {{"0", "4"}, {"20", "8"}}, true, true, -1},
        BreakPointCase{"AddedAtTheEnd", {{"0", "5"}}, "50", "2", {{"0", "5"}, {"50", "2"}}, false, false, 1}),
    CaseName<BreakPointCase>);

TEST(BreakPoint, AFullChartRefusesANewRowButStillTakesChanges) {
  ChartRows rows;
  // Fills the chart to its limit with break points 0 upward.
  for (std::size_t i = 0; i < kMaxChartRows; ++i) rows.push_back({std::to_string(i), "1"});
  // A break point not in the chart needs a new row, so it is refused and the size stays.
  BreakPointResult result = ApplyBreakPoint(rows, "5000", "2");
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(rows.size(), kMaxChartRows);
  // "7" matches an existing row, so the full chart still takes the new charge.
  result = ApplyBreakPoint(rows, "7", "3");
  EXPECT_FALSE(result.refused);
  EXPECT_EQ(rows[7].charge, "3");
}

// ---- UPS services -----------------------------------------------------------

struct ServiceCase {
  const char* name;
  const char* text;
  const char* reads_as;
};

class UpsServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(UpsServiceTest, ReadsAtMostElevenFlags) {
  // The flags are first set from the default text, then the case text is read on top, so flags the
  // case text does not reach keep their defaults.
  UpsServices services{};
  ReadUpsServices("1;1;1;1;1;1;1;0;0;0;0;", services);
  ReadUpsServices(GetParam().text, services);
  EXPECT_EQ(UpsServicesText(services), GetParam().reads_as);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, UpsServiceTest,
    ::testing::Values(ServiceCase{"Alternating", "1;0;1;0;1;0;1;0;1;0;1;", "1;0;1;0;1;0;1;0;1;0;1;"},
                      ServiceCase{"MoreThanEleven", "0;0;0;0;0;0;0;0;0;0;0;1;1;1;", "0;0;0;0;0;0;0;0;0;0;0;"},
                      ServiceCase{"LastCharacterNotRead", "0;0;0", "0;0;1;1;1;1;1;0;0;0;0;"},
                      ServiceCase{"OtherBytesSkipped", "x0\xff" "0;", "0;0;1;1;1;1;1;0;0;0;0;"},
                      ServiceCase{"Empty", "", "1;1;1;1;1;1;1;0;0;0;0;"}),
    CaseName<ServiceCase>);

TEST(UpsServiceNames, TheFirstSixCarryTheRegisteredSign) {
  for (std::size_t i = 0; i < kUpsServiceCount; ++i) {
    // Exactly the first six names end in byte 0xAE.
    EXPECT_EQ(std::string(UpsServiceNames()[i]).back() == '\xae', i < 6) << i;
  }
}

// ---- Typed values -----------------------------------------------------------

struct RateCase {
  const char* name;
  const char* typed;
  const char* rate;
};

class NormaliseRateTest : public ::testing::TestWithParam<RateCase> {};

// NormaliseRate must turn the typed text into the expected number text.
TEST_P(NormaliseRateTest, GivesANumberText) { EXPECT_EQ(NormaliseRate(GetParam().typed), GetParam().rate); }

INSTANTIATE_TEST_SUITE_P(
    Rates, NormaliseRateTest,
    ::testing::Values(RateCase{"Dollar", "$5.38", "5.38"}, RateCase{"Percent", "5%", "0.05"},
                      RateCase{"TwoDigitPercent", "15%", "0.15"}, RateCase{"FractionalPercent", "5.5%", "0.055"},
                      RateCase{"TwoDigitFractionalPercent", "15.5%", "0.155"},
                      RateCase{"TrailingZeros", "7.50", "7.5"}, RateCase{"Negative", "-3", "0"},
                      RateCase{"Cancelled", "", "0"}, RateCase{"Letters", "abc", "0"},
                      RateCase{"LeadingNumber", "12.5 per box", "12.5"}, RateCase{"HundredPercent", "100%", "100"}),
    CaseName<RateCase>);

TEST(RoundToDecimals, RoundsHalfUpAtSinglePrecision) {
  // 1.995 rounds up to 2.0 at two places. 2.345 at one place gives 2.3, since 0.045 is below half.
  EXPECT_DOUBLE_EQ(RoundToDecimals(8.0, 2), 8.0);
  EXPECT_DOUBLE_EQ(RoundToDecimals(1.995, 2), 2.0);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2.344, 2), 2.34);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2.345, 1), 2.3);
}

TEST(NumericKeys, TakeDigitsPointsAndBackspaceOnly) {
  // Digits, the point and backspace pass. Signs, currency, percent, comma, quote, space and CR are
  // refused with a beep.
  for (char typed : {'0', '5', '9', '.', '\b'}) EXPECT_TRUE(NumericFieldKey(typed).accept) << typed;
  for (char typed : {'a', 'Z', ' ', '-', '+', '$', ',', '%', '"', '\r'}) {
    const KeyVerdict verdict = NumericFieldKey(typed);
    EXPECT_FALSE(verdict.accept) << typed;
    EXPECT_TRUE(verdict.beep) << typed;
  }
}

// The zero row holds the base rate: the zero field edits it wherever it
// stands, and no sort or added break point ever loses it.
struct ZeroCase {
  const char* name;
  ChartRows rows;
  std::string typed;
  ChartRows after;
  std::string shown;  // ZeroBaseRate of `rows`
};

class ZeroBaseRateTest : public ::testing::TestWithParam<ZeroCase> {};

TEST_P(ZeroBaseRateTest, EditsTheZeroRowOnly) {
  const ZeroCase& c = GetParam();
  // ZeroBaseRate shows the charge of the row whose break point is numerically zero ("0.00" counts)
  // wherever it stands, and "0" when that charge is empty.
  EXPECT_EQ(ZeroBaseRate(c.rows), c.shown);
  ChartRows rows = c.rows;
  // SetZeroBaseRate writes into that zero row. It adds {"0", text} in front if there is none, and
  // a cleared field stores "0".
  SetZeroBaseRate(rows, c.typed);
  EXPECT_EQ(rows, c.after);
}

// In "ZeroWrittenOtherwise" the zero row is last and keeps its "0.00" text; only its charge
// changes from 2 to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZeroBaseRateTest,
    ::testing::Values(ZeroCase{"FirstRow", {{"0", "0"}, {"30", "7"}}, "5", {{"0", "5"}, {"30", "7"}}, "0"},
                      ZeroCase{"ClearedFieldMeansNoBaseRate", {{"0", "5"}, {"30", "7"}}, "", {{"0", "0"}, {"30", "7"}},
                               "5"},
                      ZeroCase{"NoZeroRowGetsOneFirst", {{"30", "7"}}, "5", {{"0", "5"}, {"30", "7"}}, "0"},
                      ZeroCase{"ZeroWrittenOtherwise", {{"30", "7"}, {"0.00", "2"}}, "4", {{"30", "7"}, {"0.00", "4"}},
                               "2"},
                      ZeroCase{"EmptyChargeShowsZero", {{"0", ""}}, "1", {{"0", "1"}}, "0"}),
    CaseName<ZeroCase>);

TEST(SortChartRows, KeepsTheZeroRowWhoseChargeWasCleared) {
  int selected = -1;
  // A zero row with an empty charge is not dropped by the sort like an emptied row; it gets charge
  // "0", and the selection is still found at index 1.
  ChartRows rows = SortChartRows({{"0", ""}, {"30", "7"}}, "30", selected);
  EXPECT_EQ(rows, (ChartRows{{"0", "0"}, {"30", "7"}}));
  EXPECT_EQ(selected, 1);
  rows = {{"0", ""}};
  // Adding a break point to such a chart also fills the zero charge, and the new row lands after
  // it at index 1.
  BreakPointResult result = ApplyBreakPoint(rows, "30", "7");
  EXPECT_EQ(rows, (ChartRows{{"0", "0"}, {"30", "7"}}));
  EXPECT_EQ(result.selected, 1);
}

TEST(DiscountCap, OnlyAboveHundred) {
  // Only values above 100 are capped, to "100"; 100 itself, smaller values and empty text pass
  // unchanged.
  EXPECT_EQ(CapPercentDiscount("150"), "100");
  EXPECT_EQ(CapPercentDiscount("100"), "100");
  EXPECT_EQ(CapPercentDiscount("99.5"), "99.5");
  EXPECT_EQ(CapPercentDiscount(""), "");
}

TEST(MinimumMessage, QuotesAndDashesAreRemoved) {
  bool changed = false;
  // Double quotes and hyphens are removed while the spaces around them stay, hence the double
  // space. `changed` reports a removal.
  EXPECT_EQ(WithoutQuotesAndDashes("Buy \"two\" - or more", changed), "Buy two  or more");
  EXPECT_TRUE(changed);
  // The same flag comes back false when nothing was removed, so it is reset on each call rather
  // than only set.
  EXPECT_EQ(WithoutQuotesAndDashes("Buy two", changed), "Buy two");
  EXPECT_FALSE(changed);
}

// ---- The calculation example ------------------------------------------------

TEST(CalculationExample, ByWeightAboveAndBelowTheMinimum) {
  // Arguments are the kind (0 weight), rate per unit, base rate and minimum. With the 4 lb sample,
  // 3 + 4 × 1.25 = 8.
  CalculationExample example = MakeCalculationExample(0, "1.25", "3", "0");
  EXPECT_EQ(example.unit_label, "Rate per Pound $");
  EXPECT_EQ(example.base_label, "Base Rate $");
  EXPECT_EQ(example.minimum_label, "Minimum Charge $");
  EXPECT_EQ(example.text,
            " Calculation by Weight Example:\n\n"
            " If the total order weight is 4 lbs, then the shipping is calculated as:\n\n"
            " Shipping = Base Rate + (weight)*(Rate per Pound)\n\n"
            " Shipping = $3 + (4 lbs) * $1.25\n\n Shipping = $8");
  // With a minimum of 10, the computed 8 is below it, so the text ends by stating the minimum
  // instead.
  example = MakeCalculationExample(0, "1.25", "3", "10");
  EXPECT_TRUE(example.text.ends_with("\n\n Shipping is less than the minimum so it is calculated as $10"));
}

TEST(CalculationExample, QuantityAndOrderTotalUseTheirSamples) {
  // Kind 1 uses a 5 unit sample: 1.5 + 5 × 2 = 11.5.
  EXPECT_TRUE(MakeCalculationExample(1, "2", "1.5", "0.00").text.ends_with(" Shipping = $1.5 + (5 Units) * $2\n\n Shipping = $11.5"));
  // Kind 2 uses a $19.95 order total: 0 + 19.95 × 0.1 = 1.995, which shows as $2.
  CalculationExample total = MakeCalculationExample(2, "0.1", "0.00", "0.00");
  EXPECT_EQ(total.unit_label, "Rate per Dollar $");
  EXPECT_TRUE(total.text.ends_with(" + ($19.95) * $0.1\n\n Shipping = $2")) << total.text;
  // Any kind past the three gives no example text.
  EXPECT_EQ(MakeCalculationExample(3, "1", "1", "1").text, "");
}

// The range the dialog's OK and the command line both check: every amount
// field, and every rate of a choice list.
TEST(ShippingValues, AmountsOutsideTheirRangeAreNamed) {
  struct Case {
    const char* value;
    const char* text;
    // The expected problem text, naming the value or list entry at fault.
    const char* problem;  // empty: within the range
  };
  // Amounts must lie from 0 to 99999999.99, so 100000000 fails by one cent while an empty amount
  // passes. In a choice list each entry's rate is checked, and the message names the entry. A free
  // message has no range.
  const Case cases[] = {
      {"OWgt", "99999999999999999999", "the amount must be a number from 0 to 99999999.99"},
      {"HandlingBase", "100000000", "the amount must be a number from 0 to 99999999.99"},
      {"HandlingBase", "99999999.99", ""},
      {"InsuranceMinimum", "", ""},
      {"UPSFallPrice", "1.5", ""},
      {"OShp", "Ground = $5;\r\nAir = $1E30;\r\n", "the rate of Air must be a number from 0 to 99999999.99"},
      {"OBaseChart", "Ground = $5;\r\n", ""},
      {"OSmg", "anything at all", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.text);
    const ShippingValue* value = FindShippingValue(c.value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ShippingRangeProblem(*value, c.text), c.problem);
  }
  // Every amount field has its range: none can be forgotten.
  for (const ShippingValue& value : ShippingValues())
    if (value.form == ValueForm::kField && value.input == FieldInput::kAmount) EXPECT_TRUE(value.range.Limited()) << value.name;
}

}  // namespace
}  // namespace quillcart
