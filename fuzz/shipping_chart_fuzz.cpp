// Stored shipping values on any bytes: rate charts, the multiple chart text,
// lists, choice entries, UPS service flags and typed rates. A chart read from
// any text must write back to a text that reads as the same rows, and the
// dialog's operations on those rows must keep the chart's bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "settings/shipping_form_values.h"
#include "settings/shipping_settings.h"

using namespace quillcart;

namespace {

bool HasRowBreak(const std::string& text) { return text.find_first_of("-;\n") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const ChartRows rows = TextToChart(text);
  if (rows.empty() || rows.size() > kMaxChartRows) std::abort();
  for (const ChartRow& row : rows) {
    if (HasRowBreak(row.break_point) || HasRowBreak(row.charge)) std::abort();
  }
  // The stored form is ";" and the chart text.
  if (TextToChart(";" + ChartToText(rows)) != rows) std::abort();

  int selected = 0;
  const ChartRows sorted = SortChartRows(rows, rows.front().break_point, selected);
  if (sorted.size() > rows.size() || selected < -1 || selected >= static_cast<int>(sorted.size())) std::abort();
  ChartRows edited = rows;
  const std::size_t half = size / 2;
  const BreakPointResult added = ApplyBreakPoint(edited, text.substr(0, half), text.substr(half));
  if (edited.size() > kMaxChartRows) std::abort();
  if (added.refused && edited != rows) std::abort();

  const std::vector<std::string> entries = TextToList(text);
  for (const std::string& entry : entries) {
    if (entry.find_first_of("\r\n") != std::string::npos) std::abort();
    SplitChoiceEntry(entry, 0);
    SplitChoiceEntry(entry, 1);
  }
  if (TextToList(ListToText(entries)) != entries) std::abort();

  // The multiple rate chart method: names from the list, charts by line.
  ChartSet set = ChartSetFromStore(text.substr(0, half), text.substr(half));
  if (set.names.size() > kMaxCharts || set.charts.size() != set.names.size()) std::abort();
  const std::string multiple = MultipleChartText(set);
  for (std::size_t i = 0; i < set.names.size(); ++i) {
    if (ChartLine(multiple, i).empty() && !set.names[i].empty()) std::abort();
  }
  if (!set.names.empty()) {
    RemoveChart(set, size % set.names.size());
    if (set.charts.size() != set.names.size()) std::abort();
  }

  UpsServices services{};
  ReadUpsServices(text, services);
  UpsServices again{};
  ReadUpsServices(UpsServicesText(services), again);
  if (again != services) std::abort();

  // The dialog's values from any stored text: every selection is an entry of
  // its list (the dialog selects by these indices unchecked), and what is
  // written reads back as the same selections.
  const ShippingFormValues values = ShippingFormValuesFromStore([&text](ShippingSetting) { return text; });
  auto in_range = [](int index, ShippingSetting setting) {
    return index >= 0 && index < static_cast<int>(ShippingValueOf(setting).words.size());
  };
  if (!in_range(values.method, ShippingSetting::kMethod) ||
      !in_range(values.chart_comparison, ShippingSetting::kChartComparison) ||
      !in_range(values.ups_origin, ShippingSetting::kUpsOrigin) ||
      !in_range(values.ups_pickup, ShippingSetting::kUpsPickup) ||
      !in_range(values.ups_package, ShippingSetting::kUpsPackage) ||
      !in_range(values.minimum_comparison, ShippingSetting::kMinimumComparison) ||
      !in_range(values.discount_comparison, ShippingSetting::kDiscountComparison) ||
      !in_range(values.handling.kind, ShippingSetting::kHandlingKind) ||
      !in_range(values.insurance.kind, ShippingSetting::kInsuranceKind) || values.compare_type < -1 ||
      values.compare_type > 2 || values.charts.names.size() > kMaxCharts || ZeroRowIndex(values.chart) < 0) {
    std::abort();
  }
  std::map<std::string, std::string> written;
  for (const StoreValue& value : ShippingStoreValues(values)) written[value.name] = value.text;
  const ShippingFormValues reread = ShippingFormValuesFromStore([&written, &text](ShippingSetting setting) {
    auto it = written.find(StoredName(setting));
    return it == written.end() ? text : it->second;
  });
  if (reread.method != values.method || reread.handling.kind != values.handling.kind ||
      reread.ups_services != values.ups_services || reread.flat_discount != values.flat_discount ||
      reread.charts.names != values.charts.names) {
    std::abort();
  }

  NumberFromText(text);
  NormaliseRate(text);
  CapPercentDiscount(text);
  bool changed = false;
  if (WithoutQuotesAndDashes(text, changed).find_first_of("\"-") != std::string::npos) std::abort();
  MakeCalculationExample(static_cast<int>(size % 4), text.substr(0, half / 2), text.substr(half / 2, half / 2),
                         text.substr(half));
  return 0;
}
