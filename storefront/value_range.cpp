/*
 * Turns a ValueRange into the words the user sees and checks a number, or a typed amount, against
 * it. RangeProblem and TypedRangeProblem both build their refusal from RangeText, so a refusal
 * always names the same range the dialogs and the command line describe.
 */
#include "storefront/value_range.h"

#include <cmath>

#include "services/number_formats.h"
#include "services/typed_fields.h"

namespace quillcart {

std::string RangeText(const ValueRange& range) {
  if (!range.Limited()) return "any number";
  return std::string(range.whole ? "a whole number" : "a number") + " from " + FormatGeneralNumber(range.min) +
         " to " + FormatGeneralNumber(range.max);
}

std::string RangeProblem(double value, const ValueRange& range) {
  // Even an unlimited range refuses NaN and infinity; the text then reads "must be any number".
  if (!range.Limited()) return std::isfinite(value) ? "" : "must be " + RangeText(range);
  // floor(value) == value is the whole-number test: 2.5 floors to 2 and fails, while -3.0 passes.
  const bool inside = std::isfinite(value) && value >= range.min && value <= range.max &&
                      (!range.whole || std::floor(value) == value);
  return inside ? "" : "must be " + RangeText(range);
}

std::string TypedRangeProblem(const std::string& text, const ValueRange& range) {
  const std::optional<double> value = MoneyNumber(text);
  if (!value) return "must be " + RangeText(range);
  return RangeProblem(*value, range);
}

}  // namespace quillcart
