/*
 * Tests the round trip between stored shipping values and the shipping form's controls, then the
 * rules that turn a method, charge kind or comparison into pages, labels and help paths. ReaderOf
 * turns a map from stored name to text into a SettingReader. ShippingFormValuesFromStore builds
 * the form values from that reader, and Written turns ShippingStoreValues back into a map. Most
 * tests load a map, check the controls, then save and compare the written map with what was
 * stored. This shows which values come back byte for byte, which fall back to defaults, and which
 * are left unwritten.
 */
#include "settings/shipping_form_values.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "settings/shipping_form_rules.h"

namespace quillcart {
namespace {

using S = ShippingSetting;
using Stored = std::map<std::string, std::string>;

// The lambda holds a reference to `stored`, so the map must outlive the reader. A name with no
// entry reads as an empty string, and the loader then gives the fresh-account default, as
// AFreshAccountLoadsTheDefaults relies on.
SettingReader ReaderOf(const Stored& stored) {
  return [&stored](ShippingSetting setting) {
    auto it = stored.find(StoredName(setting));
    return it == stored.end() ? std::string() : it->second;
  };
}

// `emplace` returns false when the name is already in the map, so a save that writes one name
// twice fails here instead of silently keeping the first text.
Stored Written(const ShippingFormValues& values) {
  Stored written;
  for (const StoreValue& value : ShippingStoreValues(values)) {
    EXPECT_TRUE(written.emplace(value.name, value.text).second) << value.name << " written twice";
  }
  return written;
}

// Every text value of a merchant who set them all, each a different text, so
// a value that reaches another control or another stored name shows.
Stored EveryTextSet() {
  // Only field values get a text, so choices, flags and lists stay absent and load their defaults.
  Stored stored;
  // `n` counts fields only, giving "10.5", "11.5" and so on in table order, so no two fields share
  // a text.
  int n = 0;
  for (const ShippingValue& value : ShippingValues()) {
    // Each text is a plain decimal, so a loader or saver that reformats amounts would also show as
    // a mismatch.
    if (value.form == ValueForm::kField) stored[value.name] = std::to_string(10 + n++) + ".5";
  }
  return stored;
}

// The text fields: each role's stored text is the member of its control.
TEST(ShippingFormValues, EachTextFieldLoadsIntoItsControlAndSavesUnderItsName) {
  // A role paired with a capture-less lambda that reads its control's member; such lambdas convert
  // to the plain function pointer.
  struct Field {
    ShippingSetting role;
    std::string (*member)(const ShippingFormValues&);
  };
  const Field fields[] = {
      {S::kUnitRate, [](const ShippingFormValues& v) { return v.unit_rate; }},
      {S::kBaseRate, [](const ShippingFormValues& v) { return v.base_rate; }},
      {S::kShippingMessage, [](const ShippingFormValues& v) { return v.shipping_message; }},
      {S::kMinimumCharge, [](const ShippingFormValues& v) { return v.minimum_charge; }},
      {S::kUpsPostalCode, [](const ShippingFormValues& v) { return v.ups_postal_code; }},
      {S::kUpsAdditionalCost, [](const ShippingFormValues& v) { return v.ups_additional_cost; }},
      {S::kUpsFallbackPrice, [](const ShippingFormValues& v) { return v.fallback_price; }},
      {S::kUpsFallbackMessage, [](const ShippingFormValues& v) { return v.fallback_message; }},
      {S::kMinimumAmount, [](const ShippingFormValues& v) { return v.minimum_amount; }},
      {S::kMinimumMessage, [](const ShippingFormValues& v) { return v.minimum_message; }},
      {S::kDiscountThreshold, [](const ShippingFormValues& v) { return v.discount_threshold; }},
      {S::kDiscountRate, [](const ShippingFormValues& v) { return v.discount_rate; }},
      {S::kDiscountCaption, [](const ShippingFormValues& v) { return v.discount_caption; }},
      {S::kHandlingBase, [](const ShippingFormValues& v) { return v.handling.base; }},
      {S::kHandlingRate, [](const ShippingFormValues& v) { return v.handling.rate; }},
      {S::kHandlingMinimum, [](const ShippingFormValues& v) { return v.handling.minimum; }},
      {S::kHandlingCaption, [](const ShippingFormValues& v) { return v.handling.caption; }},
      {S::kInsuranceBase, [](const ShippingFormValues& v) { return v.insurance.base; }},
      {S::kInsuranceRate, [](const ShippingFormValues& v) { return v.insurance.rate; }},
      {S::kInsuranceMinimum, [](const ShippingFormValues& v) { return v.insurance.minimum; }},
      {S::kInsuranceCaption, [](const ShippingFormValues& v) { return v.insurance.caption; }},
  };
  // One stored map feeds both the load and the save, so the two checks below compare against the
  // same source text.
  const Stored stored = EveryTextSet();
  const ShippingFormValues values = ShippingFormValuesFromStore(ReaderOf(stored));
  const Stored written = Written(values);
  for (const Field& field : fields) {
    // The trace carries the stored name, so a failing field is named in the output.
    SCOPED_TRACE(StoredName(field.role));
    // Checks the load: the control holds exactly the stored text.
    EXPECT_EQ(field.member(values), stored.at(StoredName(field.role)));
    // Checks the save: the text goes back under the same stored name. `at` throws, failing the
    // test, if the name was never written.
    EXPECT_EQ(written.at(StoredName(field.role)), stored.at(StoredName(field.role)));
  }
}

// The choices, flags and lists: loaded into their controls' terms and saved
// back byte for byte.
TEST(ShippingFormValues, ChoicesFlagsAndListsRoundTrip) {
  // Every key here is also checked after saving, so each choice, flag and list must be written
  // back with unchanged text.
  const Stored stored = {
      {"OSta", "2"},
      {"OShp", "Ground = $5;\r\nAir = $9;\r\n"},
      {"OSCompareType", "1"},
      {"OBaseChart", "Standard = $4;\r\n"},
      {"RateChartComparison", "2"},
      {"RateChartChoices", "Ground\r\nAir\r\n"},
      {"UPSOrig", "1"},
      {"UPSPickup", "4"},
      {"UPSPackage", "5"},
      {"UPSService", "0;1;0;1;0;1;0;1;0;1;1;"},
      {"MinimumShipping", "1"},
      {"MinimumComparison", "2"},
      {"GlobalDisEnabled", "1"},
      {"GlobalDisType", "1"},
      {"GlobalDisComparison", "1"},
      {"HandlingEnabled", "1"},
      {"HandlingType", "3"},
      {"InsuranceEnabled", "0"},
      {"InsuranceType", "2"},
  };
  const ShippingFormValues v = ShippingFormValuesFromStore(ReaderOf(stored));
  // Stored "2" is the multiple base rate method, the third entry of the method list.
  EXPECT_EQ(v.method, kMultipleBaseRate);
  // The CRLF list splits into entries, and the final break adds no empty entry.
  EXPECT_EQ(v.user_choices, (std::vector<std::string>{"Ground = $5;", "Air = $9;"}));
  EXPECT_EQ(v.compare_type, 1);
  EXPECT_EQ(v.chart_comparison, 2);
  // RateChartChoices fills the chart names, again without a trailing empty entry.
  EXPECT_EQ(v.charts.names, (std::vector<std::string>{"Ground", "Air"}));
  EXPECT_EQ(v.ups_pickup, 4);
  // The UPS flags are read in order: the first stored flag is 0 and the eleventh, index 10, is 1.
  EXPECT_FALSE(v.ups_services[0]);
  EXPECT_TRUE(v.ups_services[10]);
  EXPECT_TRUE(v.minimum_enabled);
  // GlobalDisType "1" loads as a flat (dollar) discount rather than a percentage.
  EXPECT_TRUE(v.flat_discount);
  EXPECT_EQ(v.handling.kind, 3);
  EXPECT_TRUE(v.handling.enabled);
  EXPECT_FALSE(v.insurance.enabled);
  EXPECT_EQ(v.insurance.kind, 2);
  const Stored written = Written(v);
  // Structured bindings over the stored map. `at` fails the test if a stored name was not written
  // at all.
  for (const auto& [name, text] : stored) EXPECT_EQ(written.at(name), text) << name;
}

TEST(ShippingFormValues, AFreshAccountLoadsTheDefaults) {
  // An empty map stands for an account that has never saved shipping settings.
  const Stored nothing;
  const ShippingFormValues v = ShippingFormValuesFromStore(ReaderOf(nothing));
  EXPECT_EQ(v.method, kUserChoice);
  EXPECT_EQ(v.user_choices, SampleUserChoices());
  EXPECT_EQ(v.unit_rate, "0.00");
  EXPECT_EQ(v.compare_type, 0);
  EXPECT_TRUE(v.charts.names.empty());
  // With no chart text, the shown chart still has its single zero row.
  EXPECT_EQ(v.chart, (ChartRows{{"0", "0"}}));
  // The first seven services start on and the last four off, the same as the table's default text
  // for UPSService.
  EXPECT_EQ(v.ups_services, (UpsServices{true, true, true, true, true, true, true, false, false, false, false}));
  EXPECT_FALSE(v.flat_discount);
  EXPECT_EQ(v.discount_caption, "Order Discount");
  EXPECT_EQ(v.handling.caption, "Handling Charge:");
  EXPECT_EQ(v.insurance.kind, 0);
}

// Stored texts another program wrote: every index selects an entry of its
// list, and a compare type that is not one of the three checks none and is
// then not written, so the stored text stays.
TEST(ShippingFormValues, OutOfRangeIndicesSelectTheFirstEntry) {
  // Indices past their list ("9", "77"), negative ("-1", "-4") or not numeric ("x"), plus a
  // compare type outside 0 to 2.
  const Stored stored = {{"OSta", "9"},         {"RateChartComparison", "77"}, {"UPSPickup", "-1"},
                         {"HandlingType", "-4"}, {"MinimumComparison", "x"},   {"OSCompareType", "7"}};
  const ShippingFormValues v = ShippingFormValuesFromStore(ReaderOf(stored));
  EXPECT_EQ(v.method, 0);
  EXPECT_EQ(v.chart_comparison, 0);
  EXPECT_EQ(v.ups_pickup, 0);
  EXPECT_EQ(v.handling.kind, 0);
  EXPECT_EQ(v.minimum_comparison, 0);
  // -1 is the compare type with no option checked.
  EXPECT_EQ(v.compare_type, -1);
  // With none checked, the save leaves OSCompareType out, so the stored "7" is not overwritten.
  EXPECT_EQ(Written(v).count("OSCompareType"), 0u);
}

// Only the chart of the method in use is written; the other keeps its text.
TEST(ShippingFormValues, ChartsAreWrittenOnlyForTheirMethod) {
  // Each case gives the method text and the chart texts expected in the written map.
  struct Case {
    const char* method;
    const char* single;    // RateChartData written, or null
    const char* multiple;  // MRateChartData written, or null
  };
  // Method 2 writes neither chart, 3 only the single chart and 4 only the named charts. The
  // expected texts equal the stored ones, so a chart that is written keeps its text.
  const Case cases[] = {
      {"2", nullptr, nullptr},
      {"3", ";0-5;10-7.5;\n", nullptr},
      {"4", nullptr, "Ground;0-5;\nAir;0-9;10-12;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const Stored stored = {{"OSta", c.method},
                           {"RateChartData", ";0-5;10-7.5;\n"},
                           {"RateChartChoices", "Ground\r\nAir\r\n"},
                           {"MRateChartData", "Ground;0-5;\nAir;0-9;10-12;\n"}};
    const Stored written = Written(ShippingFormValuesFromStore(ReaderOf(stored)));
    // Pairs each chart's stored name with its expected text; a null text means the name must be
    // absent.
    for (const auto& [name, text] : {std::pair{"RateChartData", c.single}, std::pair{"MRateChartData", c.multiple}}) {
      if (text) EXPECT_EQ(written.at(name), text) << name;
      else EXPECT_EQ(written.count(name), 0u) << name;
    }
  }
}

TEST(ShippingFormValues, TheShownChartGoesBackIntoItsSlot) {
  // Method 4 with two named charts; the chart shown on load is taken from the first slot.
  const Stored stored = {{"OSta", "4"},
                         {"RateChartChoices", "Ground\r\nAir\r\n"},
                         {"MRateChartData", "Ground;0-5;\nAir;0-9;10-12;\n"}};
  ShippingFormValues v = ShippingFormValuesFromStore(ReaderOf(stored));
  ASSERT_EQ(v.shown_chart, 0u);
  // Ground's line ";0-5;" loads as a single zero row with charge 5, and the zero field shows that
  // charge.
  EXPECT_EQ(v.chart, (ChartRows{{"0", "5"}}));
  EXPECT_EQ(v.zero_base_rate, "5");
  // Edits the shown chart and renames the second slot. The save must put the edited rows back into
  // slot 0 and keep Air's rows under the new name.
  v.chart.push_back({"20", "3"});
  v.charts.names[1] = "Express";  // renamed: the slot takes the new name
  EXPECT_EQ(Written(v).at("MRateChartData"), "Ground;0-5;20-3;\nExpress;0-9;10-12;\n");
}

TEST(ShippingFormValues, AShownChartAlwaysHasItsZeroRow) {
  // A text without break point 0 gets {"0", "0"} added in front. Empty text gives the zero row
  // alone, and a name before the first semicolon is ignored.
  EXPECT_EQ(ShownChart(";30-7;\n"), (ChartRows{{"0", "0"}, {"30", "7"}}));
  EXPECT_EQ(ShownChart(""), (ChartRows{{"0", "0"}}));
  EXPECT_EQ(ShownChart("Air;0-9;10-12;\n"), (ChartRows{{"0", "9"}, {"10", "12"}}));

  ShippingFormValues v;
  v.method = kSingleRateChart;
  const Stored stored = {{"RateChartData", ";30-7;\n"}};
  // With the single-chart method, the chart comes from RateChartData, and the zero field then
  // shows the added row's charge "0".
  LoadStoredCharts(v, {}, ReaderOf(stored));
  EXPECT_EQ(v.chart, (ChartRows{{"0", "0"}, {"30", "7"}}));
  EXPECT_EQ(v.zero_base_rate, "0");
}

// ---- The rules -------------------------------------------------------------

TEST(ShippingFormRules, EachMethodShowsItsPage) {
  // Expected view of one method: the page shown, its title, and whether it uses a single rate or a
  // single chart.
  struct Case {
    int method;
    ShippingPage page;
    const char* title;
    bool single_rate;
    bool single_chart;
  };
  // Methods 1 and 2 share the calculation page, and 3 and 4 share the rate chart page. Only method
  // 1 is single-rate and only method 3 is single-chart.
  const Case cases[] = {
      {0, ShippingPage::kUserChoice, "Ship By User Choice", false, false},
      {1, ShippingPage::kCalculation, "Ship By Rate Calculation", true, false},
      {2, ShippingPage::kCalculation, "Ship By Multiple Base Rate Calculation", false, false},
      {3, ShippingPage::kRateChart, "Ship By Rate Chart", false, true},
      {4, ShippingPage::kRateChart, "Ship By Multiple Rate Chart", false, false},
      {5, ShippingPage::kUps, "Use UPS(tm) Online Shipping", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const MethodView view = MethodViewOf(c.method);
    EXPECT_EQ(view.page, c.page);
    EXPECT_EQ(view.title, c.title);
    // The description is compared with MethodText rather than a literal, so only the titles are
    // pinned here.
    EXPECT_EQ(view.description, MethodText(c.method).description);
    EXPECT_EQ(view.single_rate, c.single_rate);
    EXPECT_EQ(view.single_chart, c.single_chart);
  }
}

TEST(ShippingFormRules, HelpOpensTheMethodsPageThenTheGlobalOneShown) {
  // The method's own help page comes first, then the page for the global section shown. When the
  // shown page is the method's page, as with user choice, only one path is returned.
  EXPECT_EQ(HelpPagePaths(4, ShippingPage::kHandling),
            (std::vector<std::string>{"/web/support/ver5/multiplechart.asp", "/web/support/ver5/handling.asp"}));
  EXPECT_EQ(HelpPagePaths(1, ShippingPage::kDiscount),
            (std::vector<std::string>{"/web/support/ver5/rate.asp", "/web/support/ver5/discount.asp"}));
  EXPECT_EQ(HelpPagePaths(0, ShippingPage::kUserChoice),
            (std::vector<std::string>{"/web/support/ver5/userchoice.asp"}));
}

TEST(ShippingFormRules, ChargeKindsSetTheLabelsAndEnabling) {
  // One charge view case: handling or insurance, its enabled flag and kind, and the labels and
  // rate enabling expected.
  struct Case {
    const char* name;
    bool insurance;
    bool enabled;
    int kind;
    const char* first;
    // Besides the existing note, an empty rate label also means the minimum label must be empty
    // (see the minimum label check below).
    const char* rate;  // "" leaves the label as it is
    bool rate_enabled;
  };
  // Kind 0 is a flat charge labelled with the charge's own name and no rate. Kinds 1 to 3 use
  // "Base Charge: $" with a per-dollar, per-unit or per-pound rate. The WeightOff case shows the
  // rate is enabled only when the charge is.
  const Case cases[] = {
      {"HandlingFlatOn", false, true, 0, "Handling Charge: $", "", false},
      {"InsuranceFlatOn", true, true, 0, "Insurance Charge: $", "", false},
      {"TotalOn", false, true, 1, "Base Charge: $", "Rate per Dollar: $", true},
      {"QuantityOn", true, true, 2, "Base Charge: $", "Rate per Unit: $", true},
      {"WeightOn", false, true, 3, "Base Charge: $", "Rate per Pound: $", true},
      {"WeightOff", false, false, 3, "Base Charge: $", "Rate per Pound: $", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChargeView view = ChargeViewOf(c.insurance, c.enabled, c.kind);
    EXPECT_EQ(view.first_label, c.first);
    EXPECT_EQ(view.rate_label, c.rate);
    // The minimum label appears exactly when there is a rate label.
    EXPECT_EQ(view.minimum_label, *c.rate ? "Minimum Charge: $" : "");
    EXPECT_EQ(view.enabled, c.enabled);
    EXPECT_EQ(view.rate_enabled, c.rate_enabled);
  }
}

TEST(ShippingFormRules, TheComparisonNamesTheChartAndTheBreakPointWindow) {
  struct Case {
    int comparison;
    const char* word;
    const char* group;
    const char* break_label;
    const char* break_unit;
    const char* minimum_label;
  };
  // Comparisons 0, 1 and 2 are dollar, weight and quantity. -1, the unchecked state, falls back to
  // the dollar texts.
  const Case cases[] = {
      {0, "Dollar", "Price Break Point", "Amount Break Point", "$", "Required Minimum Order Total: $"},
      {1, "Weight", "Weight Break Point", "Weight Break Point", "", "Required Minimum Order Weight:"},
      {2, "Quantity", "Quantity Break Point", "Quantity Break Point", "", "Required Minimum Order Quantity:"},
      {-1, "Dollar", "Price Break Point", "Amount Break Point", "$", "Required Minimum Order Total: $"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comparison);
    EXPECT_STREQ(ComparisonWord(c.comparison), c.word);
    const RateWindowTexts texts = RateWindowTextsOf(c.comparison);
    EXPECT_EQ(texts.group, c.group);
    EXPECT_EQ(texts.break_label, c.break_label);
    EXPECT_EQ(texts.break_unit, c.break_unit);
    // The charge side of the window reads the same for every comparison.
    EXPECT_EQ(texts.charge_label, "Shipping Charge Above Break Point");
    EXPECT_EQ(texts.charge_unit, "$");
    EXPECT_EQ(MinimumAmountLabel(c.comparison), c.minimum_label);
  }
  // The question joins the comparison word with the row's break point and charge, here weight row
  // 20 at $9.
  EXPECT_EQ(RemoveBreakPointQuestion(1, {"20", "9"}), "Remove Weight (20 = $9)?");
  // false is a percentage discount and true a flat dollar one, matching flat_discount.
  EXPECT_EQ(DiscountUnitLabel(false), "%");
  EXPECT_EQ(DiscountUnitLabel(true), "$");
}

// The header and the zero row are never removed, wherever the zero row stands.
TEST(ShippingFormRules, OnlyRowsPastTheZeroRowAreRemoved) {
  // `rows` has its zero row first, and `zero_last` has it at index 1.
  const ChartRows rows = {{"0", "5"}, {"10", "7"}, {"20", "8"}};
  const ChartRows zero_last = {{"5", "1"}, {"0", "2"}};
  // -1 (nothing selected) and the zero row at 0 are refused, index 2 is allowed and 3 is past the
  // end.
  EXPECT_FALSE(CanRemoveChartRow(rows, -1));
  EXPECT_FALSE(CanRemoveChartRow(rows, 0));
  EXPECT_TRUE(CanRemoveChartRow(rows, 2));
  EXPECT_FALSE(CanRemoveChartRow(rows, 3));
  // In `zero_last`, index 1 is the zero row itself, so it cannot be removed even though it is not
  // first.
  EXPECT_FALSE(CanRemoveChartRow(zero_last, 1));
}

}  // namespace
}  // namespace quillcart
