/*
 * Holds the table of shipping settings and the text forms they are stored in, with the conversions
 * between those texts and the dialog's values. ShippingValues is one static table whose positions
 * follow ShippingSetting, and lookups by setting, by control or by name all read its entries. The
 * helpers parse and write lists, choice entries, rate charts and their named sets, service flags
 * and typed amounts, and build the rate calculation example; the chart functions keep a zero row
 * whose charge is the base rate.
 */
#include "settings/shipping_settings.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "services/number_formats.h"
#include "services/text_ops.h"
#include "services/typed_fields.h"

namespace quillcart {

namespace {

// The default user choice list, already in ChoiceEntry form and CRLF-separated, so TextToList
// reads it as three entries.
constexpr const char* kSampleChoicesText = "Standard Ground = $5;\r\nSecond Day = $15;\r\nOvernight = $25;\r\n";

// Only space and tab count; NumberFromText skips these before a sign or digit.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

const std::vector<ShippingValue>& ShippingValues() {
  using F = ValueForm;
  using I = FieldInput;
  // These lists are built on every call but read only while the static table is first initialised.
  const std::vector<const char*> compare = {"dollar", "weight", "quantity"};
  const std::vector<const char*> charge_kinds = {"flat-rate", "total", "quantity", "weight"};
  // ShippingValueOf indexes this table by the numeric value of ShippingSetting, so entries must
  // stay in the enum's order; a value held by several controls names them joined by "|".
  static const std::vector<ShippingValue> values = {
      {"OSta", "ListBox1", F::kNumber, "0", "method", "the shipping method",
       {"user-choice", "rate-calculation", "multiple-base-rate", "single-rate-chart", "multiple-rate-chart", "ups"}},
      {"OShp", "ListBox2", F::kList, kSampleChoicesText, "user-choice",
       "a user choice item NAME=RATE (repeat for each; replaces the list)", {}, I::kText, 0, true, kAmountRange},
      {"OWgt", "Edit4", F::kField, "0.00", "unit-rate", "rate calculation: the rate charged per unit", {}, I::kAmount, 0, true, kAmountRange},
      {"OBase", "Edit8", F::kField, "0.00", "base-rate", "rate calculation: the base rate", {}, I::kAmount, 0, true, kAmountRange},
      {"OSmg", "Edit6", F::kField, "Shipping Charges Automatically Calculated", "shipping-message",
       "rate calculation: the shipping message"},
      {"OSmin", "Edit13", F::kField, "0.00", "minimum-charge", "rate calculation: the minimum charge", {},
       I::kAmount, 0, true, kAmountRange},
      {"OSCompareType", "RadioButton1|RadioButton2|RadioButton3", F::kChoice, "0", "compare-by",
       "rate calculation by", {"weight", "quantity", "total"}},
      {"OBaseChart", "ListBox4", F::kList, nullptr, "base-rate-choice",
       "multiple base rate: a base rate item NAME=RATE (repeat for each; replaces the list)", {}, I::kText, 0, true,
       kAmountRange},
      {"RateChartComparison", "ComboBox6", F::kNumber, "0", "chart-compare-by", "rate charts: compare by", compare},
      {"RateChartData", "StringGrid1", F::kChart, nullptr, "rate-chart",
       "single rate chart: a break point BREAK=CHARGE (repeat for each; 0=CHARGE is the zero base rate)"},
      {"MRateChartData", "StringGrid1", F::kMultipleChart, nullptr, "named-chart",
       "multiple rate charts: a chart NAME:BREAK=CHARGE,BREAK=CHARGE... (repeat for each; replaces them all)"},
      // Written with the named charts; the upload needs only the charts.
      {"RateChartChoices", "ListBox3", F::kList, nullptr, nullptr, nullptr, {}, I::kText, 0, false},
      {"UPSOrig", "ComboBox2", F::kNumber, "0", "ups-origin", "UPS: origin country", {"united-states", "puerto-rico"}},
      {"UPSPickup", "ComboBox3", F::kNumber, "0", "ups-pickup", "UPS: pickup type",
       {"regular-daily-pickup", "on-call-air", "one-time-pickup", "letter-center", "customer-counter"}},
      {"UPSPackage", "ComboBox4", F::kNumber, "0", "ups-package", "UPS: package container",
       {"your-packaging", "ups-letter-envelope", "ups-tube", "ups-express-box", "ups-worldwide-25kg-box",
        "ups-worldwide-10kg-box"}},
      {"UPSOrigZip", "Edit5", F::kField, nullptr, "ups-postal-code", "UPS: shipping postal code", {}, I::kText, 5},
      {"UPSBaseRate", "Edit12", F::kField, nullptr, "ups-additional-cost", "UPS: additional cost added to every quote",
       {}, I::kAmount, 0, true, kAmountRange},
      {"UPSFallPrice", "FallPrice", F::kField, nullptr, "ups-fallback-price", "UPS: fallback price", {}, I::kAmount,
       7, true, kAmountRange},
      {"UPSFallMessage", "FallMessage", F::kField, nullptr, "ups-fallback-message", "UPS: fallback message", {},
       I::kText, 80},
      {"UPSService", "CheckListBox1", F::kServiceFlags, "1;1;1;1;1;1;1;0;0;0;0;", "ups-services",
       "UPS: the available services, comma-separated (or none)"},
      {"MinimumShipping", "CheckBox4", F::kFlag, "0", "minimum", "product minimum restrictions: on or off"},
      {"MinimumComparison", "ComboBox5", F::kNumber, "0", "minimum-by", "minimum calculation by", compare},
      {"MinimumRate", "Edit3", F::kField, nullptr, "minimum-amount", "the minimum", {}, I::kAmount, 0, true, kAmountRange},
      {"MinimumMessage", "Memo1", F::kField,
       "You have not purchased the minimum required products.  Please click your browser's back button to "
       "continue.",
       "minimum-message", "the message shown when the minimum is not met (no double quotes or dashes)", {},
       I::kLines},
      {"GlobalDisEnabled", "CheckBox3", F::kFlag, "0", "discount", "global discount: on or off"},
      {"GlobalDisType", "RadioButton4|RadioButton5", F::kFlag, "0", "discount-type", "percent or flat discount",
       {"percent", "flat"}},
      {"GlobalDisComparison", "ComboBox7", F::kNumber, "0", "discount-when", "discount if the order's ... exceeds",
       {"total", "quantity", "weight"}},
      {"GlobalDisComValue", "Edit7", F::kField, "0", "discount-exceeds", "discount if the order exceeds this", {},
       I::kAmount, 0, true, kAmountRange},
      {"GlobalDisRate", "Edit14", F::kField, "0", "discount-by",
       "discount the entire order by (a percent is capped at 100)", {}, I::kAmount, 0, true, kAmountRange},
      {"GlobalDisLabel", "Edit15", F::kField, "Order Discount", "discount-caption",
       "discount caption displayed in the shopping cart"},
      {"HandlingEnabled", "CheckBox2", F::kFlag, "0", "handling", "handling calculation: on or off"},
      {"HandlingType", "RadioGroup1", F::kNumber, "0", "handling-by", "handling calculated by", charge_kinds},
      {"HandlingBase", "Edit1", F::kField, "0.00", "handling-charge", "the handling charge", {}, I::kAmount, 0, true, kAmountRange},
      {"HandlingRate", "Edit11", F::kField, "0.00", "handling-rate", "the handling rate charge", {}, I::kAmount, 0, true, kAmountRange},
      {"HandlingMinimum", "Edit2", F::kField, "0.00", "handling-minimum", "the handling minimum charge", {},
       I::kAmount, 0, true, kAmountRange},
      {"HandlingLabel", "Edit10", F::kField, "Handling Charge:", "handling-caption",
       "handling caption displayed in the shopping cart"},
      {"InsuranceEnabled", "CheckBox1", F::kFlag, "0", "insurance", "insurance calculation: on or off"},
      {"InsuranceType", "RadioGroup2", F::kNumber, "0", "insurance-by", "insurance calculated by", charge_kinds},
      {"InsuranceBase", "Edit16", F::kField, "0.00", "insurance-charge", "the insurance charge", {}, I::kAmount, 0, true, kAmountRange},
      {"InsuranceRate", "Edit17", F::kField, "0.00", "insurance-rate", "the insurance rate charge", {}, I::kAmount, 0, true, kAmountRange},
      {"InsuranceMinimum", "Edit18", F::kField, "0.00", "insurance-minimum", "the insurance minimum charge", {},
       I::kAmount, 0, true, kAmountRange},
      {"InsuranceLabel", "Edit19", F::kField, "Insurance Charge:", "insurance-caption",
       "insurance caption displayed in the shopping cart"},
  };
  return values;
}

const ShippingValue& ShippingValueOf(ShippingSetting setting) {
  // at() throws std::out_of_range for a setting past the table's end instead of reading outside
  // it.
  return ShippingValues().at(static_cast<std::size_t>(setting));
}

const ShippingValue* ShippingValueOfControl(const std::string& control) {
  for (const ShippingValue& value : ShippingValues()) {
    const std::string controls = value.control;
    // For "RadioButton1|RadioButton2|RadioButton3" only RadioButton1 matches; a control list
    // without "|" is compared whole.
    if (controls.substr(0, controls.find('|')) == control) return &value;
  }
  return nullptr;
}

const ShippingValue* FindShippingValue(const std::string& name) {
  // Both sides go through FoldCase before comparing; the first match in table order wins.
  const std::string wanted = FoldCase(name);
  for (const ShippingValue& value : ShippingValues()) {
    if (FoldCase(value.name) == wanted) return &value;
  }
  return nullptr;
}

std::string WithDefault(const ShippingValue& value, const std::string& stored) {
  // A non-empty stored text always wins; an empty one becomes the default text, or stays empty
  // when the setting has none.
  if (!stored.empty() || !value.default_text) return stored;
  return value.default_text;
}

std::string ShippingRangeProblem(const ShippingValue& value, const std::string& text) {
  // Settings without a limited range never report a problem; the empty result means the text is
  // accepted.
  if (!value.range.Limited()) return {};
  if (value.form == ValueForm::kList) {
    for (const std::string& entry : TextToList(text)) {
      const std::string rate = SplitChoiceEntry(entry, 1);
      // Entries with a missing or blank rate are skipped, and the first failing rate stops the
      // scan, naming that entry's name part.
      if (rate.find_first_not_of(" \t") == std::string::npos) continue;
      const std::string problem = TypedRangeProblem(rate, value.range);
      if (!problem.empty()) return "the rate of " + SplitChoiceEntry(entry, 0) + " " + problem;
    }
    return {};
  }
  // A blank field is accepted; only typed text is checked against the range.
  if (text.find_first_not_of(" \t") == std::string::npos) return {};
  const std::string problem = TypedRangeProblem(text, value.range);
  return problem.empty() ? "" : "the amount " + problem;
}

const MethodTexts& MethodText(int method) {
  static const MethodTexts texts[kMethodCount] = {
      {"User Choice", "Ship By User Choice",
       "The Ship By User Choice shipping method allows you to enter a preset list of shipping charges from which "
       "your customers can select.  The selected shipping method is then added to the order total.",
       "/web/support/ver5/userchoice.asp"},
      {"Rate Calculation", "Ship By Rate Calculation",
       "The Ship By Rate Calculation shipping method calculates the shipping charge based on the order's total "
       "weight, total items purchased or total amount.  Set the amount that will be charged per every pound, item "
       "or dollar spent.  You can set a base rate charge to be added as well.",
       "/web/support/ver5/rate.asp"},
      {"Multiple Base Rate Calculation", "Ship By Multiple Base Rate Calculation",
       "The Ship By Multiple Base Rate Calculation allows your customers to select a shipping method, each with "
       "different base rates, from your preset list.  Shipping is then calculated from the selected base rate plus "
       "the rate charge based on the order's total weight, total items purchased or total amount.",
       "/web/support/ver5/multirate.asp"},
      {"Single Rate Chart", "Ship By Rate Chart",
       "The Ship By Rate Chart method allows you to set shipping charges based on random (i.e., non-mathematical) "
       "intervals.  This rate chart can be based on total weight, total items purchased or total amount.",
       "/web/support/ver5/singlechart.asp"},
      {"Multiple Rate Chart", "Ship By Multiple Rate Chart",
       "The Ship By Multiple Rate Chart allows your customers to select a shipping method from your preset list.  "
       "Each of these selectable methods will then calculate shipping charges based on random (i.e., "
       "non-mathematical) intervals you set.  This rate chart can be based on total weight, total items purchased "
       "or total amount.",
       "/web/support/ver5/multiplechart.asp"},
      {"UPS Calculations", "Use UPS(tm) Online Shipping",
       "The UPS(tm) Online Shipping method contacts the official UPS web site to calculate shipping charges based "
       "on the customer's geographical location and the type of shipping method the customer selects.  This "
       "charge is then added to the order total.",
       "/web/support/ver5/ups.asp"},
  };
  // Clamped, so every int picks an entry: negatives give the user choice texts and anything past
  // the end the last method's.
  return texts[std::clamp(method, 0, kMethodCount - 1)];
}

// ---- Text forms ----------------------------------------------------------

int NumberFromText(const std::string& text) {
  // Reads an optional sign and the leading digits after blanks, stopping at the first other
  // character: "  -12x" gives -12, and text with no digits, "-" included, gives 0.
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    // Growth stops once the value exceeds INT_MAX, so the long long cannot overflow; "-2147483648"
    // reaches 2147483648, is negated and stays INT_MIN, and longer runs clamp to INT_MAX or
    // INT_MIN.
    if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
  }
  if (!any) return 0;
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string NumberText(double value) { return FormatGeneralNumber(value); }

std::string ListToText(const std::vector<std::string>& entries) {
  std::string text;
  // Each entry, the last included, ends in CRLF, so an empty list gives the empty text.
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

std::vector<std::string> TextToList(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // Splits at CR, LF or a CRLF pair: "a\r\nb" and "a\nb\n" both give {a, b}, while "a\r\n\r\nb"
  // keeps the empty entry between them.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    entries.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last entry without a line end still counts; a trailing line end adds no empty entry.
  if (start < text.size()) entries.push_back(text.substr(start));
  return entries;
}

// ChoiceEntry("Ground", "5") gives "Ground = $5;", the form SplitChoiceEntry reads back.
std::string ChoiceEntry(const std::string& name, const std::string& rate) { return name + " = $" + rate + ";"; }

std::string SplitChoiceEntry(const std::string& entry, int part) {
  const std::size_t at = entry.find(" = $");
  // Without the " = $" separator the whole entry is the name and the rate is empty.
  if (at == std::string::npos) return part == 0 ? entry : std::string();
  if (part == 0) return entry.substr(0, at);
  // For "Ground = $5;" part 0 is "Ground" and part 1 is "5".
  const std::size_t rate = at + 4;
  // The rate ends before the entry's last character (its ";").
  return rate < entry.size() ? entry.substr(rate, entry.size() - 1 - rate) : std::string();
}

const std::vector<std::string>& SampleUserChoices() {
  static const std::vector<std::string> choices = TextToList(kSampleChoicesText);
  return choices;
}

// ---- Rate charts ---------------------------------------------------------

std::string ChartToText(const ChartRows& rows) {
  std::string text;
  // Rows {"0","5"} and {"2","7"} give "0-5;2-7;" and a newline; nothing precedes the first row, so
  // callers storing the text put ";" or a name and ";" in front.
  for (const ChartRow& row : rows) text += row.break_point + "-" + row.charge + ";";
  return text + "\n";
}

ChartRows TextToChart(const std::string& stored) {
  // An empty stored text reads as the single zero row {"0","0"}.
  std::string text = stored.empty() ? ";0-0;" : stored;
  // Newlines are dropped first, so a line copied with its newline parses the same.
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  ChartRows rows;
  ChartRow collecting;  // row 0 collects what stands before the first ";"
  bool charge_side = false;
  bool in_row0 = true;
  // For ";0-5;2-7;" the loop stops before the final ";", so {2,7} is still open and is pushed
  // after the loop.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const char c = text[i];
    // A '-' switches the rest of the row to the charge and ';' ends the row, so ";0-5;" holds
    // break point 0 with charge 5.
    if (c == '-') {
      charge_side = true;
    } else if (c == ';') {
      charge_side = false;
      // The first ';' only closes row 0, the ignored part: "Ground;0-5;" keeps nothing of
      // "Ground".
      if (!in_row0) rows.push_back(std::move(collecting));
      in_row0 = false;
      collecting = {};
      if (rows.size() == kMaxChartRows) break;
    } else if (!in_row0) {
      (charge_side ? collecting.charge : collecting.break_point) += c;
    }
  }
  // The row still open when the examined text ends counts too (the last
  // character, normally its ";", is never examined).
  if (!in_row0 && rows.size() < kMaxChartRows) rows.push_back(std::move(collecting));
  // A chart always has its zero row.
  if (rows.empty()) rows.push_back({"0", "0"});
  return rows;
}

std::string ChartLine(const std::string& text, std::size_t n) {
  // Returns line n, counting from 0, of the lines ended by '\n'; a final line without '\n' and any
  // n past the lines give the empty text.
  std::size_t start = 0;
  std::size_t line = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    if (line == n) return text.substr(start, i - start);
    ++line;
    start = i + 1;
  }
  return {};
}

namespace {

bool IsZeroBreakPoint(const std::string& break_point) {
  // An empty break point is never the zero row, so a cleared grid cell does not count.
  return !break_point.empty() && TextToFloat(break_point) == 0;
}

}  // namespace

int ZeroRowIndex(const ChartRows& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // If several break points read as 0, the first one is the zero row.
    if (IsZeroBreakPoint(rows[i].break_point)) return static_cast<int>(i);
  }
  return -1;
}

std::string ZeroBaseRate(const ChartRows& rows) {
  const int zero = ZeroRowIndex(rows);
  return zero < 0 || rows[zero].charge.empty() ? "0" : rows[zero].charge;
}

void SetZeroBaseRate(ChartRows& rows, const std::string& charge) {
  // An empty charge is stored as "0"; a chart without a zero row gets one in front, so {"5","8"}
  // with charge "3" becomes {"0","3"},{"5","8"}.
  const std::string text = charge.empty() ? "0" : charge;
  const int zero = ZeroRowIndex(rows);
  if (zero < 0) {
    rows.insert(rows.begin(), ChartRow{"0", text});
    return;
  }
  rows[zero].charge = text;
}

ChartRows SortChartRows(const ChartRows& rows, const std::string& selection, int& selected) {
  ChartRows sorted;
  for (const ChartRow& row : rows) {
    // Rows with no break point are dropped, and so are rows with no charge unless they are the
    // zero row.
    if (row.break_point.empty()) continue;
    if (!row.charge.empty()) {
      sorted.push_back(row);
    } else if (IsZeroBreakPoint(row.break_point)) {
      // The zero row holds the base rate: a cleared one means none.
      sorted.push_back({row.break_point, "0"});
    }
  }
  // The stable sort on the numeric value keeps equal break points in their earlier order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const ChartRow& a, const ChartRow& b) {
    return TextToFloat(a.break_point) < TextToFloat(b.break_point);
  });
  selected = -1;
  // selected is the first row whose break point text equals selection exactly, or -1, also when
  // that row was dropped above.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (sorted[i].break_point == selection) {
      selected = static_cast<int>(i);
      break;
    }
  }
  return sorted;
}

BreakPointResult ApplyBreakPoint(ChartRows& rows, const std::string& break_point, const std::string& charge) {
  BreakPointResult result;
  const double wanted = TextToFloat(break_point);
  for (ChartRow& row : rows) {
    // Break points are compared by their TextToFloat value, not by text, and every matching row
    // takes the charge.
    if (TextToFloat(row.break_point) != wanted) continue;
    row.charge = charge;
    result.matched = true;
    // A match at 0 changes the zero row, whose charge the zero base rate field shows.
    if (wanted == 0) result.zero_changed = true;
  }
  if (result.matched) return result;
  // A new break point is refused once kMaxChartRows rows exist; changes to existing rows still go
  // through at the limit.
  if (rows.size() >= kMaxChartRows) {
    result.refused = true;
    return result;
  }
  rows.push_back({break_point, charge});
  // Below the limit, {0,5},{10,8} with "4","6" becomes {0,5},{4,6},{10,8} with selected 1.
  rows = SortChartRows(rows, break_point, result.selected);
  return result;
}

ChartSet ChartSetFromStore(const std::string& names_text, const std::string& charts_text) {
  ChartSet set;
  set.names = TextToList(names_text);
  if (set.names.size() > kMaxCharts) set.names.resize(kMaxCharts);
  // Each line once: the stored text may be large.
  std::size_t start = 0;
  // Only lines ended by '\n' become slots, and reading stops once every name has one.
  for (std::size_t i = 0; i < charts_text.size() && set.charts.size() < set.names.size(); ++i) {
    if (charts_text[i] != '\n') continue;
    set.charts.push_back(charts_text.substr(start, i - start));
    start = i + 1;
  }
  // Names left without a line get an empty slot, which TextToChart reads as the zero row alone.
  set.charts.resize(set.names.size());
  return set;
}

std::string MultipleChartText(const ChartSet& set) {
  std::string text;
  for (std::size_t i = 0; i < set.names.size(); ++i) {
    const std::string slot = i < set.charts.size() ? set.charts[i] : std::string();
    // Each slot is parsed and rewritten, so the part before its first ';' is replaced by the name
    // at the same index; an empty slot is written as the name, ";0-0;" and a newline.
    text += set.names[i] + ";" + ChartToText(TextToChart(slot));
  }
  return text;
}

bool RemoveChart(ChartSet& set, std::size_t index) {
  if (index >= set.names.size()) return false;
  set.names.erase(set.names.begin() + static_cast<std::ptrdiff_t>(index));
  // Name and slot are removed together so each slot keeps its name's index; false only when index
  // is past the names.
  if (index < set.charts.size()) set.charts.erase(set.charts.begin() + static_cast<std::ptrdiff_t>(index));
  set.charts.resize(set.names.size());
  return true;
}

// ---- UPS services --------------------------------------------------------

const std::array<const char*, kUpsServiceCount>& UpsServiceNames() {
  static const std::array<const char*, kUpsServiceCount> names = {
      "UPS Next Day Air Early A.M.\xae", "UPS Next Day Air\xae", "UPS Next Day Air Saver\xae",
      "UPS 2nd Day Air A.M.\xae",       "UPS 2nd Day Air\xae",  "UPS 3 Day Select\xae",
      "UPS Ground",                     "UPS Standard to Canada", "UPS Worldwide ExpressSM",
      "UPS Worldwide Express PlusSM",   "UPS Worldwide ExpeditedSM",
  };
  return names;
}

void ReadUpsServices(const std::string& text, UpsServices& services) {
  std::size_t next = 0;
  // Each '1' or '0' sets the next flag and other characters are skipped; the last character,
  // normally ';', is never examined, so "1;0;" sets two flags and the rest keep their values.
  for (std::size_t i = 0; i + 1 < text.size() && next < kUpsServiceCount; ++i) {
    if (text[i] == '1') services[next++] = true;
    else if (text[i] == '0') services[next++] = false;
  }
}

std::string UpsServicesText(const UpsServices& services) {
  std::string text;
  // One "1;" or "0;" per flag, the form ReadUpsServices reads back.
  for (bool offered : services) text += offered ? "1;" : "0;";
  return text;
}

// ---- Typed values --------------------------------------------------------

std::string NormaliseRate(const std::string& typed) {
  // A '-' anywhere in the text makes the rate "0".
  if (typed.find('-') != std::string::npos) return "0";
  std::string text = typed;
  text.erase(std::remove(text.begin(), text.end(), '$'), text.end());
  // A percent becomes a fraction by moving the decimal point in the text: "5%" gives "0.05", "15%"
  // "0.15", "5.5%" "0.055" and "12.5%" "0.125".
  if (text.find('%') != std::string::npos) {
    text.erase(std::remove(text.begin(), text.end(), '%'), text.end());
    if (text.size() > 1 && text[1] == '.') {
      text = "0.0" + text.erase(1, 1);
    } else if (text.size() > 2 && text[2] == '.') {
      text = "0." + text.erase(2, 1);
    } else if (text.find('.') == std::string::npos) {
      if (text.size() == 1) text = "0.0" + text;
      else if (text.size() == 2) text = "0." + text;
    }
  }
  // The result is the text's leading number, written back through NumberText.
  return NumberText(LeadingNumber(text));
}

double RoundToDecimals(double value, int digits) {
  const double scale = std::pow(10.0, digits);
  // The value passes through float before scaling, then rounds half up by truncation: 2.345 as a
  // float lies slightly above it, so 234.50000… becomes 235 and the result 2.35.
  const double t = static_cast<double>(static_cast<float>(value)) * scale;
  const double whole = std::trunc(t);
  return (t - whole >= 0.5 ? whole + 1 : whole) / scale;
}

KeyVerdict NumericFieldKey(char typed) {
  // Digits, '.' and backspace get the default verdict; every other key gets {false, true}.
  if ((typed >= '0' && typed <= '9') || typed == '.' || typed == '\b') return {};
  return {false, true};
}

// Only a leading number above 100 is replaced; any other text comes back unchanged.
std::string CapPercentDiscount(const std::string& text) { return LeadingNumber(text) > 100 ? "100" : text; }

std::string WithoutQuotesAndDashes(const std::string& text, bool& changed) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c != '"' && c != '-') clean += c;
  }
  // Characters are only removed, so a change in size means something was dropped.
  changed = clean.size() != text.size();
  return clean;
}

// ---- The calculation example --------------------------------------------

CalculationExample MakeCalculationExample(int compare_type, const std::string& unit_rate,
                                          const std::string& base_rate, const std::string& minimum_text) {
  // The three kinds follow the compare type: 0 is weight with 4 lbs, 1 quantity with 5 units, 2
  // order total with $19.95.
  struct Kind {
    const char* unit_label;
    double quantity;
    const char* heading;
    const char* sentence;
    const char* formula;
    const char* factor;
  };
  static const Kind kinds[3] = {
      {"Rate per Pound ", 4, " Calculation by Weight Example:",
       " If the total order weight is 4 lbs, then the shipping is calculated as:",
       " Shipping = Base Rate + (weight)*(Rate per Pound)", " + (4 lbs) * "},
      {"Rate per Unit ", 5, " Calculation by Quantity Example:",
       " If the total item quantity is 5 units, then the shipping is calculated as:",
       " Shipping = Base Rate + (units)*(Rate per Unit)", " + (5 Units) * "},
      {"Rate per Dollar ", 19.95, " Calculation by Order Total Example:",
       " If the order total is $19.95, then the shipping is calculated as:",
       " Shipping = Base Rate + (units)*(Rate per Dollar)", " + ($19.95) * "},
  };
  CalculationExample example;
  // An unchecked or unknown compare type gives the default, empty example.
  if (compare_type < 0 || compare_type > 2) return example;
  const Kind& kind = kinds[compare_type];
  example.unit_label = std::string(kind.unit_label) + "$";
  example.base_label = "Base Rate " + CurrencySign();
  example.minimum_label = "Minimum Charge " + CurrencySign();
  const double minimum = LeadingNumber(minimum_text);
  const double base = LeadingNumber(base_rate);
  const double unit = LeadingNumber(unit_rate);
  // For compare type 0 with rate "1.50" and base "2": 1.5 × 4 + 2 = 8, rounded to 2 decimals.
  const double shipping = RoundToDecimals(unit * kind.quantity + base, 2);
  example.text = std::string(kind.heading) + "\n\n" + kind.sentence + "\n\n" + kind.formula + "\n\n";
  // The formula line shows the rate and base as typed, and only the computed total goes through
  // NumberText; a total below the minimum, such as 8 against "10", shows only the minimum
  // sentence.
  if (shipping >= minimum) {
    example.text += " Shipping = $" + base_rate + kind.factor + "$" + unit_rate + "\n\n Shipping = $" +
                    NumberText(shipping);
  } else {
    example.text += " Shipping is less than the minimum so it is calculated as $" + NumberText(minimum);
  }
  return example;
}

}  // namespace quillcart
