#pragma once

// The rules of the shipping dialog and its break point window that decide
// what is shown, what it says and what is enabled, as plain functions of
// the values the controls hold. The dialog applies what they return.

#include <string>
#include <vector>

#include "settings/shipping_settings.h"

namespace quillcart {

// The pages of the dialog's page control, in its order.
enum class ShippingPage { kUserChoice, kCalculation, kRateChart, kDiscount, kUps, kHandling };

// What choosing a method shows.
struct MethodView {
  ShippingPage page;
  std::string title;
  std::string description;
  // The calculation page of method 1 shows the base rate, minimum, message
  // and example; that of method 2 the base rate list instead.
  bool single_rate = false;
  // The rate chart page of method 3 shows the picture; that of method 4 the
  // chart list instead.
  bool single_chart = false;
};
MethodView MethodViewOf(int method);  // 0 to 5

// The title and description of a global page (kHandling or kDiscount).
struct PageTexts {
  const char* title;
  const char* description;
};
PageTexts GlobalPageTexts(ShippingPage page);

// The maker's support pages Help opens, in order: the method's page, then
// the global page shown, if one is.
std::vector<std::string> HelpPagePaths(int method, ShippingPage shown);

// "Dollar", "Weight" or "Quantity": the rate chart's comparison (the grid's
// header); an index out of range is "Dollar".
const char* ComparisonWord(int comparison);

// The confirmation before a break point row is removed.
std::string RemoveBreakPointQuestion(int comparison, const ChartRow& row);

// "Remove..." under the grid: the header and the zero row stay.
bool CanRemoveChartRow(const ChartRows& rows, int row);

// The zero base rate label and the grid's charge header, in the currency.
std::string ZeroBaseRateLabel();
std::string ChargeColumnHeader();

// The discount field's unit label: "%" for a percent discount, else the
// currency sign.
std::string DiscountUnitLabel(bool flat);

// The required minimum's label for the minimum comparison.
std::string MinimumAmountLabel(int comparison);

// One half of the Handling page: its labels and enabling. An empty rate or
// minimum label leaves the label as it is (the flat rate changes neither).
struct ChargeView {
  std::string first_label;
  std::string rate_label;
  std::string minimum_label;
  bool enabled = false;       // the kind group, first and caption labels, base and caption fields
  bool rate_enabled = false;  // the rate and minimum fields with their labels
};
ChargeView ChargeViewOf(bool insurance, bool enabled, int kind);

// The texts of the break point window, by the chart's comparison.
struct RateWindowTexts {
  std::string group;         // the group's caption
  std::string break_label;   // beside the break point field
  std::string break_unit;    // before the break point field
  std::string charge_label;  // beside the charge field
  std::string charge_unit;   // before the charge field
};
RateWindowTexts RateWindowTextsOf(int comparison);

// Whether the break point window adds a row or modifies one.
enum class RateWindowMode { kAdd, kModify };

// The window's caption in a mode.
const char* RateWindowCaption(RateWindowMode mode);

}  // namespace quillcart
