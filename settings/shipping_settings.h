#pragma once

// The shipping, handling, insurance, discount and minimum settings as the
// store keeps them: one text value per setting under the merchant account
// key, the text forms of lists, choice entries and rate charts, and the
// conversions the shipping dialog runs on typed values. Texts are
// Windows-1252 bytes. Nothing here touches the store or a widget.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "services/typed_fields.h"
#include "storefront/value_range.h"

namespace quillcart {

// ---- The values --------------------------------------------------------

// How a value is written as text.
enum class ValueForm {
  kNumber,        // a decimal integer: a selection index
  kChoice,        // a number that selects one of a set, or none when it is not exactly one of them
  kFlag,          // "1" on, anything else off
  kField,         // the typed text, unchanged
  kList,          // list entries, each followed by CR LF
  kChart,         // ";" and a chart text
  kMultipleChart, // one line per chart: name, ";", chart text
  kServiceFlags,  // "1;" or "0;" per UPS service
};

// What a field takes when typed (the dialog's key rules, the command line's
// checks).
enum class FieldInput {
  kText,    // one line of any text
  kLines,   // any text, line breaks included
  kAmount,  // digits and a decimal point
};

// One shipping value: how it is stored, which control of TShipping shows it,
// what the command line calls it, how long or which numbers it may be, and
// whether the upload sends it. The command line's flags and checks, the
// upload's list of values and the dialog's field lengths and ranges all come
// from here.
struct ShippingValue {
  const char* name;     // the stored name
  const char* control;  // object name in TShipping; radio sets as "A|B|C"
  ValueForm form;
  // What an empty stored value loads as; null leaves the control empty.
  const char* default_text;
  const char* flag;  // the command line's flag (without "--"); null: set with another value
  const char* help;  // the command line's help text
  // kNumber and kChoice: the command line's word for each index, so the range
  // 0 to size - 1; kFlag with two words: off and on.
  std::vector<const char*> words = {};
  FieldInput input = FieldInput::kText;  // kField only
  std::size_t max_length = 0;            // of a field; 0: no limit
  bool uploaded = true;                  // read by the upload
  // The amounts it takes: a field's number, or each rate of a choice list.
  ValueRange range = kNoRange;
};

// Every value of the shipping dialog, in the order SaveSettings writes them.
const std::vector<ShippingValue>& ShippingValues();

// The values by role, in the table's order: code elsewhere names a value by
// its role and takes the stored name from the table, which alone spells it.
enum class ShippingSetting : std::size_t {
  kMethod, kUserChoices, kUnitRate, kBaseRate, kShippingMessage, kMinimumCharge, kCompareType, kBaseRates,
  kChartComparison, kRateChart, kNamedCharts, kChartNames,
  kUpsOrigin, kUpsPickup, kUpsPackage, kUpsPostalCode, kUpsAdditionalCost, kUpsFallbackPrice,
  kUpsFallbackMessage, kUpsServices,
  kMinimumEnabled, kMinimumComparison, kMinimumAmount, kMinimumMessage,
  kDiscountEnabled, kDiscountType, kDiscountComparison, kDiscountThreshold, kDiscountRate, kDiscountCaption,
  kHandlingEnabled, kHandlingKind, kHandlingBase, kHandlingRate, kHandlingMinimum, kHandlingCaption,
  kInsuranceEnabled, kInsuranceKind, kInsuranceBase, kInsuranceRate, kInsuranceMinimum, kInsuranceCaption,
  kCount
};
const ShippingValue& ShippingValueOf(ShippingSetting setting);
inline const char* StoredName(ShippingSetting setting) { return ShippingValueOf(setting).name; }

// The entry whose control is `control` (the first of a radio set); null when
// there is none.
const ShippingValue* ShippingValueOfControl(const std::string& control);

// The break point and charge fields of the break point window take at most
// this many characters; so does a break point or charge on the command line.
inline constexpr std::size_t kChartFieldLength = 7;

// The table entry of `name` (letter case ignored); null when there is none.
const ShippingValue* FindShippingValue(const std::string& name);

// The stored text, or the entry's default when it is empty.
std::string WithDefault(const ShippingValue& value, const std::string& stored);

// What is wrong with a value's text (as it would be stored) against its
// range: an amount field's number, or each rate of a choice list. The empty
// text when it is within the range (or empty, or the value has none).
std::string ShippingRangeProblem(const ShippingValue& value, const std::string& text);

// ---- Shipping methods --------------------------------------------------

inline constexpr int kMethodCount = 6;
enum ShippingMethod {
  kUserChoice = 0,
  kRateCalculation = 1,
  kMultipleBaseRate = 2,
  kSingleRateChart = 3,
  kMultipleRateChart = 4,
  kUpsCalculation = 5,
};

struct MethodTexts {
  const char* entry;        // the method list entry
  const char* title;        // the description box title
  const char* description;  // the description label
  const char* help_page;    // path on the maker's support site
};
const MethodTexts& MethodText(int method);  // 0 to 5

// ---- Text forms ----------------------------------------------------------

// The leading decimal integer of a number text (a sign allowed, blanks
// skipped); 0 when there is none. Values out of the int range saturate.
int NumberFromText(const std::string& text);

// The shortest decimal form with up to 15 significant digits and no
// trailing zeros (25.5, 5).
std::string NumberText(double value);

// A flag text: "1" or "0"; and exactly "1" read as on.
inline std::string FlagText(bool on) { return on ? "1" : "0"; }
inline bool FlagFromText(const std::string& text) { return text == "1"; }

// List text: each entry followed by CR LF; read back at CR LF, CR or LF,
// a final line break adding no empty entry.
std::string ListToText(const std::vector<std::string>& entries);
std::vector<std::string> TextToList(const std::string& text);

// A choice entry: name, " = $", rate, ";".
std::string ChoiceEntry(const std::string& name, const std::string& rate);

// The name (part 0) or the rate (part 1) of a choice entry. An entry
// without " = $" (one another program stored) is all name and no rate.
std::string SplitChoiceEntry(const std::string& entry, int part);

// The design-time entries of the user choice list.
const std::vector<std::string>& SampleUserChoices();

// ---- Rate charts ---------------------------------------------------------

// A chart holds at most this many data rows, and a dialog this many charts.
inline constexpr std::size_t kMaxChartRows = 999;
inline constexpr std::size_t kMaxCharts = 100;

struct ChartRow {
  std::string break_point;
  std::string charge;
  bool operator==(const ChartRow&) const = default;
};
using ChartRows = std::vector<ChartRow>;

// The chart text of the rows: break point, "-", charge, ";" per row, then
// LF.
std::string ChartToText(const ChartRows& rows);

// The rows of a chart text. Whatever stands before the first ";" (a chart
// name, or nothing) is dropped; the last character is not examined; an
// empty text is one row (0, 0). Rows past kMaxChartRows are cut off.
ChartRows TextToChart(const std::string& text);

// Line n (from 0) of a multiple chart text; a line without its LF is never
// returned (the empty text instead).
std::string ChartLine(const std::string& text, std::size_t n);

// Orders the rows by break point (read as numbers). Rows with an empty
// break point or charge are dropped, except the zero row: a chart never
// loses it, and an empty zero charge is kept as "0". `selected` becomes the
// index of the row whose break point text equals `selection` (-1 when none
// does).
ChartRows SortChartRows(const ChartRows& rows, const std::string& selection, int& selected);

// The zero row of a chart: the first row whose break point reads as the
// number 0. -1 when the chart has none.
int ZeroRowIndex(const ChartRows& rows);

// What the zero base rate field shows for a chart: its zero row's charge;
// "0" when that is empty or the chart has no zero row.
std::string ZeroBaseRate(const ChartRows& rows);

// The zero base rate field's text into the chart: the zero row takes it as
// its charge ("0" for the empty text, so a cleared field still means no base
// rate). A chart without a zero row gets one first; no other row changes.
void SetZeroBaseRate(ChartRows& rows, const std::string& charge);

// What adding (or modifying) a break point did.
struct BreakPointResult {
  bool refused = false;       // the chart is full: nothing changed
  bool matched = false;       // an existing row took the charge
  bool zero_changed = false;  // the zero row took the charge
  int selected = -1;          // the row to select after a new row, or -1
};

// A break point of the break point window: every row whose break point
// equals it (as numbers) takes the charge; when none does, a row is added
// and the rows are sorted.
BreakPointResult ApplyBreakPoint(ChartRows& rows, const std::string& break_point, const std::string& charge);

// The charts of the multiple rate chart method while the dialog is open: the
// names (the authority) and one slot per name holding name, ";" and chart
// text.
struct ChartSet {
  std::vector<std::string> names;
  std::vector<std::string> charts;
};

// The charts of stored names and multiple chart text: slot i is line i.
// Names past kMaxCharts are cut off.
ChartSet ChartSetFromStore(const std::string& names_text, const std::string& charts_text);

// The multiple chart text of the set: per chart, name, ";" and the chart
// text of its slot (re-read, so a slot's old name is replaced).
std::string MultipleChartText(const ChartSet& set);

// Removes chart `index` with its slot; false when there is no such chart.
bool RemoveChart(ChartSet& set, std::size_t index);

// ---- UPS services --------------------------------------------------------

inline constexpr std::size_t kUpsServiceCount = 11;
using UpsServices = std::array<bool, kUpsServiceCount>;

// The entries of the UPS service list, in list order.
const std::array<const char*, kUpsServiceCount>& UpsServiceNames();

// Reads the flags from the first character to the last but one: "1" checks
// and "0" unchecks the next service, anything else is skipped. Flags past
// the eleventh are ignored. `services` keeps its state for flags not given.
void ReadUpsServices(const std::string& text, UpsServices& services);
std::string UpsServicesText(const UpsServices& services);

// ---- Typed values --------------------------------------------------------

// A typed rate as a number text: "$5.38" 5.38, "5%" 0.05, "-3" 0.
std::string NormaliseRate(const std::string& text);

// Rounds half up at `digits` decimals, the value taken at single precision.
double RoundToDecimals(double value, int digits);

// The typed characters a numeric field of the shipping dialog takes: the
// digits, "." and backspace ('\b'); any other typed character is refused
// with a beep. Keys that type nothing (Enter, Shift, Home, the arrows) are
// never seen here, so they never take anything away.
KeyVerdict NumericFieldKey(char typed);

// The discount field while "% Discount" is checked: above 100 it becomes
// "100".
std::string CapPercentDiscount(const std::string& text);

// The minimum message without double quotes and dashes; `changed` tells
// whether there were any.
std::string WithoutQuotesAndDashes(const std::string& text, bool& changed);
inline constexpr const char* kNoQuotesOrDashesMessage =
    "You cannot enter qoutation marks(\") or dashes (-) in this field.";

// ---- The calculation example --------------------------------------------

struct CalculationExample {
  std::string unit_label;     // the unit rate label
  std::string base_label;     // the base rate label
  std::string minimum_label;  // the minimum label
  std::string text;           // the example label
};

// The example of the calculation page for compare type 0 (weight), 1
// (quantity) or 2 (order total), from the texts of the unit rate, base rate
// and minimum fields. Any other compare type gives empty texts.
CalculationExample MakeCalculationExample(int compare_type, const std::string& unit_rate,
                                          const std::string& base_rate, const std::string& minimum);

}  // namespace quillcart
