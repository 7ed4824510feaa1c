#pragma once

// The number and list formats of button fields, as the hosted service reads
// them: prices, weights, locks and option adjustments, the value of an
// option element and the list of quantity discount breaks.

#include <string>
#include <vector>

namespace quillcart {

// The general number format of prices, weights, locks and adjustments: the
// shortest form with at most 15 significant digits, no trailing zeros, fixed
// notation when the value has at most 15 digits before the separator and is
// at least 0.00001 in size, otherwise scientific ("1E-6", "1.5E20"). The
// separator is ".".
std::string FormatGeneralNumber(double value);

// The value of an option element: "+" when the adjustment is above 0, the
// adjustment, ";", the label, ";", the position within its group (from 1).
// Example: "+2;Large;3".
std::string FormatOptionValue(double adjustment, const std::string& label, int position);

// The i-th (from 0) ";"-separated field of `text`; empty when there are
// fewer than i separators.
std::string SplitField(const std::string& text, int i);

// One quantity discount break: from this quantity on, this unit price. Both
// are kept as the texts the merchant typed.
struct QuantityBreak {
  std::string quantity;
  std::string price;
};

// "quantity-price;" for each break in order, e.g. "10-4.50;25-4.00;".
std::string FormatQuantityBreaks(const std::vector<QuantityBreak>& breaks);

// The reverse: characters before a "-" form the quantity, those after it the
// price, and each ";" ends a break; characters after the last ";" are
// dropped.
std::vector<QuantityBreak> ParseQuantityBreaks(const std::string& text);

}  // namespace quillcart
