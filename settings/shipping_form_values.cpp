/*
 * Converts between the stored shipping texts and the ShippingFormValues the dialog shows. Loading
 * goes through Loader, which applies each setting's default text and turns texts into indices,
 * flags and lists; LoadStoredCharts then fills the chart the grid shows for the stored method.
 * Saving walks the values back into StoreValue pairs named by StoredName, writing chart texts only
 * for the method that owns them.
 */
#include "settings/shipping_form_values.h"

#include <algorithm>

namespace quillcart {
namespace {

using S = ShippingSetting;

// Stored texts may hold anything; an index out of range picks the first entry.
int IndexIn(int n, std::size_t count) { return n >= 0 && n < static_cast<int>(count) ? n : 0; }

class Loader {
 public:
  // Keeps a reference to the reader, so a Loader must not outlive the SettingReader it was built
  // from.
  explicit Loader(const SettingReader& read) : read_(read) {}
  std::string Text(ShippingSetting s) const { return WithDefault(ShippingValueOf(s), read_(s)); }
  // An index into the control's list, which offers exactly the table's words.
  int Index(ShippingSetting s) const { return IndexIn(NumberFromText(Text(s)), ShippingValueOf(s).words.size()); }
  bool Flag(ShippingSetting s) const { return FlagFromText(Text(s)); }
  std::vector<std::string> List(ShippingSetting s) const { return TextToList(Text(s)); }
  ChargeValues Charge(ShippingSetting enabled, ShippingSetting kind, ShippingSetting base, ShippingSetting rate,
                      ShippingSetting minimum, ShippingSetting caption) const {
    // The brace order follows ChargeValues: enabled, kind, base, rate, minimum, caption.
    return {Flag(enabled), Index(kind), Text(base), Text(rate), Text(minimum), Text(caption)};
  }

 private:
  const SettingReader& read_;
};

std::string IndexText(int index) { return std::to_string(std::max(0, index)); }

}  // namespace

ChartRows ShownChart(const std::string& chart_text) {
  // TextToChart already yields {"0","0"} for an empty text; the step below covers charts whose
  // rows exist but none has a zero break point, putting {"0","0"} in front.
  ChartRows rows = TextToChart(chart_text);
  // The zero base rate field edits the zero row: a chart shown has one.
  if (ZeroRowIndex(rows) < 0) SetZeroBaseRate(rows, "0");
  return rows;
}

void LoadStoredCharts(ShippingFormValues& values, std::vector<std::string> names, const SettingReader& read) {
  if (values.method == kSingleRateChart) {
    values.chart = ShownChart(read(ShippingSetting::kRateChart));
  } else if (values.method == kMultipleRateChart) {
    // The names are joined back into text so ChartSetFromStore can cap them at kMaxCharts and give
    // each one slot, one line of the stored named charts each.
    values.charts = ChartSetFromStore(ListToText(names), read(ShippingSetting::kNamedCharts));
    values.shown_chart = 0;
    // With no chart names there is no slot, and the grid gets the chart of the empty text, the
    // single zero row.
    values.chart = ShownChart(values.charts.charts.empty() ? std::string() : values.charts.charts[0]);
  } else {
    // Other methods leave chart, charts and zero_base_rate as they were.
    return;
  }
  // The zero base rate field shows the zero row's charge, or "0" when that charge is empty.
  values.zero_base_rate = ZeroBaseRate(values.chart);
}

ShippingFormValues ShippingFormValuesFromStore(const SettingReader& read) {
  const Loader in(read);
  ShippingFormValues v;
  v.method = in.Index(S::kMethod);
  v.user_choices = in.List(S::kUserChoices);
  v.unit_rate = in.Text(S::kUnitRate);
  v.base_rate = in.Text(S::kBaseRate);
  v.shipping_message = in.Text(S::kShippingMessage);
  v.minimum_charge = in.Text(S::kMinimumCharge);
  const std::string compare = in.Text(S::kCompareType);
  // Only the exact texts "0", "1" and "2" check a button; " 1" or "01" leave none checked (-1),
  // unlike Index, which would parse them.
  v.compare_type = -1;
  for (int i = 0; i < static_cast<int>(ShippingValueOf(S::kCompareType).words.size()); ++i) {
    if (compare == std::to_string(i)) v.compare_type = i;
  }
  v.base_rates = in.List(S::kBaseRates);
  v.chart_comparison = in.Index(S::kChartComparison);
  v.charts.names = in.List(S::kChartNames);
  // Capped before LoadStoredCharts so the name list and the named charts agree in count.
  if (v.charts.names.size() > kMaxCharts) v.charts.names.resize(kMaxCharts);
  LoadStoredCharts(v, v.charts.names, read);
  v.ups_origin = in.Index(S::kUpsOrigin);
  v.ups_pickup = in.Index(S::kUpsPickup);
  v.ups_package = in.Index(S::kUpsPackage);
  v.ups_postal_code = in.Text(S::kUpsPostalCode);
  v.ups_additional_cost = in.Text(S::kUpsAdditionalCost);
  v.fallback_price = in.Text(S::kUpsFallbackPrice);
  v.fallback_message = in.Text(S::kUpsFallbackMessage);
  // Flags the stored text does not reach keep the value they already had in v.
  ReadUpsServices(in.Text(S::kUpsServices), v.ups_services);
  v.minimum_enabled = in.Flag(S::kMinimumEnabled);
  v.minimum_comparison = in.Index(S::kMinimumComparison);
  v.minimum_amount = in.Text(S::kMinimumAmount);
  v.minimum_message = in.Text(S::kMinimumMessage);
  v.discount_enabled = in.Flag(S::kDiscountEnabled);
  v.flat_discount = in.Flag(S::kDiscountType);
  v.discount_comparison = in.Index(S::kDiscountComparison);
  v.discount_threshold = in.Text(S::kDiscountThreshold);
  v.discount_rate = in.Text(S::kDiscountRate);
  v.discount_caption = in.Text(S::kDiscountCaption);
  v.handling = in.Charge(S::kHandlingEnabled, S::kHandlingKind, S::kHandlingBase, S::kHandlingRate,
                         S::kHandlingMinimum, S::kHandlingCaption);
  v.insurance = in.Charge(S::kInsuranceEnabled, S::kInsuranceKind, S::kInsuranceBase, S::kInsuranceRate,
                          S::kInsuranceMinimum, S::kInsuranceCaption);
  return v;
}

std::vector<StoreValue> ShippingStoreValues(const ShippingFormValues& v) {
  std::vector<StoreValue> out;
  auto put = [&out](ShippingSetting s, std::string text) { out.push_back({StoredName(s), std::move(text)}); };
  auto put_charge = [&put](const ChargeValues& c, ShippingSetting enabled, ShippingSetting kind,
                           ShippingSetting base, ShippingSetting rate, ShippingSetting minimum,
                           ShippingSetting caption) {
    put(enabled, FlagText(c.enabled));
    put(kind, IndexText(c.kind));
    put(base, c.base);
    put(rate, c.rate);
    put(minimum, c.minimum);
    put(caption, c.caption);
  };
  put(S::kMethod, IndexText(v.method));
  put(S::kUserChoices, ListToText(v.user_choices));
  put(S::kUnitRate, v.unit_rate);
  put(S::kBaseRate, v.base_rate);
  put(S::kShippingMessage, v.shipping_message);
  put(S::kMinimumCharge, v.minimum_charge);
  if (v.compare_type >= 0) put(S::kCompareType, std::to_string(v.compare_type));
  put(S::kBaseRates, ListToText(v.base_rates));
  put(S::kChartComparison, IndexText(v.chart_comparison));
  // The leading ";" is needed because TextToChart ignores everything before the first ";": rows
  // {0,5} and {2,7} are stored as ";0-5;2-7;" and a newline.
  if (v.method == kSingleRateChart) put(S::kRateChart, ";" + ChartToText(v.chart));
  if (v.method == kMultipleRateChart) {
    ChartSet charts = v.charts;
    // The copy gets exactly one slot per name, so the shown slot can be written even when fewer
    // chart lines were stored.
    charts.charts.resize(charts.names.size());
    if (v.shown_chart < charts.names.size()) {
      // A slot holds a whole stored line, the name, ";", then the rows; MultipleChartText drops
      // the part before the first ";" and writes the name again.
      charts.charts[v.shown_chart] = charts.names[v.shown_chart] + ";" + ChartToText(v.chart);
    }
    put(S::kNamedCharts, MultipleChartText(charts));
  }
  // The names are written whatever the method, so the list is kept while another method is chosen.
  put(S::kChartNames, ListToText(v.charts.names));
  put(S::kUpsOrigin, IndexText(v.ups_origin));
  put(S::kUpsPickup, IndexText(v.ups_pickup));
  put(S::kUpsPackage, IndexText(v.ups_package));
  put(S::kUpsPostalCode, v.ups_postal_code);
  put(S::kUpsAdditionalCost, v.ups_additional_cost);
  put(S::kUpsFallbackPrice, v.fallback_price);
  put(S::kUpsFallbackMessage, v.fallback_message);
  put(S::kUpsServices, UpsServicesText(v.ups_services));
  put(S::kMinimumEnabled, FlagText(v.minimum_enabled));
  put(S::kMinimumComparison, IndexText(v.minimum_comparison));
  put(S::kMinimumAmount, v.minimum_amount);
  put(S::kMinimumMessage, v.minimum_message);
  put(S::kDiscountEnabled, FlagText(v.discount_enabled));
  put(S::kDiscountType, FlagText(v.flat_discount));
  put(S::kDiscountComparison, IndexText(v.discount_comparison));
  put(S::kDiscountThreshold, v.discount_threshold);
  put(S::kDiscountRate, v.discount_rate);
  put(S::kDiscountCaption, v.discount_caption);
  put_charge(v.handling, S::kHandlingEnabled, S::kHandlingKind, S::kHandlingBase, S::kHandlingRate,
             S::kHandlingMinimum, S::kHandlingCaption);
  put_charge(v.insurance, S::kInsuranceEnabled, S::kInsuranceKind, S::kInsuranceBase, S::kInsuranceRate,
             S::kInsuranceMinimum, S::kInsuranceCaption);
  return out;
}

}  // namespace quillcart
