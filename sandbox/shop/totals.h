#pragma once

// A cart's totals under the store settings the merchant uploaded: the sub
// total, the global discount, shipping by the method in force, handling,
// insurance and the minimum-order rule.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/shop/money.h"
#include "sandbox/shop/form.h"

namespace quillcart::sandbox {

struct CartLine {
  std::string sku;
  std::string description;
  std::string options;  // the chosen option labels, "; " between them
  std::string message;  // the personal message
  Money price;          // unit price of the button
  Money adjustment;     // the options' price adjustments together
  std::string breaks;   // quantity discount breaks, "10-4.50;25-4.00;"
  std::int64_t quantity = 1000;  // thousandths
  std::int64_t weight = 0;       // unit weight, thousandths
  bool ship_free = false;
  bool taxable = true;
  bool no_minimum = false;
  bool whole_only = false;
  bool locked = false;

  // The unit price at this quantity: the last break at or below it, else the
  // button's price; plus the adjustments.
  Money UnitPrice() const;
  Money Extended() const;
};

// The checks every line passes whenever its cart is worked out (added to,
// changed, shipped, checked out): its quantity discount breaks are
// understood and none is below nothing, and its unit price and extended
// price lie between nothing and the largest order. False with a message for
// the shopper.
bool CheckLine(const CartLine& line, std::string& message);

// "~base=2.00~caption=Handling Charge:" as names and values.
std::map<std::string, std::string> ParseSettingText(std::string_view text);

// The six shipping methods, by the uploaded "type".
enum class ShippingMethod { kUserChoice = 0, kRate = 1, kMultipleBaseRate = 2, kChart = 3, kMultipleChart = 4, kCarrier = 5 };

struct Totals {
  Money sub_total;
  Money discount;  // taken off, not negative
  Money shipping;
  Money handling;
  Money insurance;
  Money total;
  std::string discount_caption;
  std::string handling_caption;
  std::string insurance_caption;
  int method = 0;
  std::string shipping_prompt;       // what stands before the shipping control
  std::vector<std::string> choices;  // the shopper's choices, empty when the method offers none
  std::size_t choice = 0;            // the choice in force
  std::string shipping_note;         // a note on how shipping was found (the carrier stand-in)
  bool minimum_met = true;
  std::string minimum_message;
  // Why the cart cannot be ordered as it stands: a line that fails
  // CheckLine, or an amount below nothing or above the largest order. Empty
  // when every amount is in range; the shop takes no order otherwise.
  std::string refusal;
};

// What to say when an amount among the five uploaded setting texts holds a
// comma ("1,000" could be a thousand or one; Quillcart never writes one), or
// the empty text when none does. Names and captions may hold commas.
std::string CommaInSettings(const Fields& settings);

// `settings` are the five uploaded texts (discount, handling, insurance,
// minimum, shipping); `choice` the shopper's shipping choice (out of range
// takes the first).
Totals ComputeTotals(const std::vector<CartLine>& lines, const Fields& settings, std::size_t choice);

// The carrier stand-in: eleven services with a base charge and a charge per
// pound, in cents. Not the carrier's rates: a fixed table for trying a shop.
struct CarrierRate {
  const char* service;
  std::int64_t base_cents;
  std::int64_t per_pound_cents;
};
extern const CarrierRate kCarrierStandIn[11];

}  // namespace quillcart::sandbox
