/*
 * Turns the shipping dialog's current values into what it shows: the page and texts a method
 * opens, the help pages, and the labels and enabling of the rate chart, minimum, discount,
 * handling and break point window. Each function works only from its arguments, constant tables
 * and CurrencySign, so the dialog may call them in any order whenever a control changes.
 */
#include "settings/shipping_form_rules.h"

#include <algorithm>

#include "services/text_ops.h"

namespace quillcart {

MethodView MethodViewOf(int method) {
  // An out-of-range method is pulled to the nearest end, so -1 shows the user choice page and 9
  // the last one; kPageOf and MethodText both use the clamped value.
  method = std::clamp(method, 0, kMethodCount - 1);
  static const ShippingPage kPageOf[kMethodCount] = {ShippingPage::kUserChoice, ShippingPage::kCalculation,
                                                     ShippingPage::kCalculation, ShippingPage::kRateChart,
                                                     ShippingPage::kRateChart, ShippingPage::kUps};
  const MethodTexts& texts = MethodText(method);
  MethodView view{kPageOf[method], texts.title, texts.description};
  // The multiple base rate and multiple chart methods share these pages but leave both flags
  // false.
  view.single_rate = method == kRateCalculation;
  view.single_chart = method == kSingleRateChart;
  return view;
}

PageTexts GlobalPageTexts(ShippingPage page) {
  if (page == ShippingPage::kHandling) {
    return {"Handling and Insurance (Global Settings)",
            "The Handling and Insurance settings allow you to automatically add additional charges to orders for "
            "handling fees or shipment insurance.  Both handling and insurance may be set as fixed rates or based "
            "on total weight, total items purchased or total order amount."};
  }
  // Any page other than kHandling, not only kDiscount, gets the discount texts.
  return {"Discounts and Minimums (Global Settings)",
          "The Discounts and Minimums settings allow you to set a fixed or percentage-based global discount on the "
          "total order if the order exceeds a specified weight, quantity of items purchased or amount spent.  You "
          "can also set minimum requirements your customers must meet before they can order from your site."};
}

std::vector<std::string> HelpPagePaths(int method, ShippingPage shown) {
  std::vector<std::string> paths{MethodText(method).help_page};
  if (shown == ShippingPage::kHandling) paths.emplace_back("/web/support/ver5/handling.asp");
  if (shown == ShippingPage::kDiscount) paths.emplace_back("/web/support/ver5/discount.asp");
  return paths;
}

const char* ComparisonWord(int comparison) {
  static const char* const kWords[] = {"Dollar", "Weight", "Quantity"};
  return kWords[comparison >= 0 && comparison < 3 ? comparison : 0];
}

std::string RemoveBreakPointQuestion(int comparison, const ChartRow& row) {
  // For comparison 1 and the row {"5", "7.50"} this reads Remove Weight (5 = $7.50)?; the dollar
  // sign here is literal, not CurrencySign.
  return std::string("Remove ") + ComparisonWord(comparison) + " (" + row.break_point + " = $" + row.charge + ")?";
}

bool CanRemoveChartRow(const ChartRows& rows, int row) {
  // The zero row is removed by no one: it holds the base rate.
  return row >= 1 && row < static_cast<int>(rows.size()) && row != ZeroRowIndex(rows);
}

std::string ZeroBaseRateLabel() { return "Zero Base Rate " + CurrencySign(); }

std::string ChargeColumnHeader() { return "Rate (" + CurrencySign() + ")"; }

std::string DiscountUnitLabel(bool flat) { return flat ? CurrencySign() : "%"; }

std::string MinimumAmountLabel(int comparison) {
  switch (comparison) {
    case 1: return "Required Minimum Order Weight:";
    case 2: return "Required Minimum Order Quantity:";
    default: return "Required Minimum Order Total: " + CurrencySign();
  }
}

ChargeView ChargeViewOf(bool insurance, bool enabled, int kind) {
  const std::string sign = CurrencySign();
  ChargeView view;
  // Kind 0, and anything outside 1 to 3, is a single charge: only the first label is set, so the
  // rate and minimum labels stay empty.
  if (kind <= 0 || kind > 3) {
    view.first_label = (insurance ? "Insurance Charge: " : "Handling Charge: ") + sign;
  } else {
    static const char* const kRateLabels[] = {"", "Rate per Dollar: ", "Rate per Unit: ", "Rate per Pound: "};
    view.first_label = "Base Charge: " + sign;
    view.rate_label = kRateLabels[kind] + sign;
    view.minimum_label = "Minimum Charge: " + sign;
  }
  view.enabled = enabled;
  // The rate and minimum fields need both an enabled half and a kind with a rate: enabled with
  // kind 0 gives enabled true but rate_enabled false.
  view.rate_enabled = enabled && !view.rate_label.empty();
  return view;
}

RateWindowTexts RateWindowTextsOf(int comparison) {
  RateWindowTexts texts;
  texts.charge_label = "Shipping Charge Above Break Point";
  texts.charge_unit = CurrencySign();
  // Weight and quantity break points have no unit before them; every other comparison,
  // out-of-range ones included, is a price with the currency on both fields.
  if (comparison == 1 || comparison == 2) {
    texts.group = comparison == 1 ? "Weight Break Point" : "Quantity Break Point";
    texts.break_label = texts.group;
  } else {
    texts.group = "Price Break Point";
    texts.break_label = "Amount Break Point";
    texts.break_unit = CurrencySign();
  }
  return texts;
}

const char* RateWindowCaption(RateWindowMode mode) {
  return mode == RateWindowMode::kModify ? "Modify Shipping Break Point..." : "Add New Shipping Break Point...";
}

}  // namespace quillcart
