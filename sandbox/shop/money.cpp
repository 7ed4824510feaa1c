/*
 * Parses decimal text into integers scaled by a power of ten and prints cents as dollar text.
 * MulDivRound multiplies in 128 bits and, like the saturating operators in the header, holds a
 * result at the end of the 64-bit range instead of wrapping. ParseScaled backs Money::Parse with
 * scale 2. AmountText serves both Money::Text and Money::GroupedText, differing only in the
 * thousands commas.
 */
#include "sandbox/shop/money.h"

#include <cstdlib>

namespace quillcart::sandbox {

std::optional<std::int64_t> ParseScaled(std::string_view text, int scale) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  // The sign may stand before or after "$": "-$4.50" and "$-4.50" both give -450.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  if (!negative && !text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::int64_t whole = 0, fraction = 0;
  int fraction_digits = 0;
  bool separator = false, digits = false;
  int round_digit = -1;  // the first digit beyond the scale
  for (char c : text) {
    if (c == '.') {
      if (separator) return std::nullopt;
      separator = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (!separator) {
        whole = whole * 10 + (c - '0');
        // The check runs after each digit, so whole never passes 10^10 before it is caught:
        // "1000000000" parses, "1000000001" does not.
        if (whole > kMaxWholeUnits) return std::nullopt;
      } else if (fraction_digits < scale) {
        fraction = fraction * 10 + (c - '0');
        ++fraction_digits;
      } else if (round_digit < 0) {
        round_digit = c - '0';
      }
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  // Short fractions are padded to the scale: "12.5" at scale 2 gives fraction 50 and value 1250.
  for (; fraction_digits < scale; ++fraction_digits) fraction *= 10;
  std::int64_t factor = 1;
  for (int i = 0; i < scale; ++i) factor *= 10;
  // Rounding is added to the magnitude before the sign is applied, so "-1.235" gives -124: half
  // away from zero.
  std::int64_t value = whole * factor + fraction + (round_digit >= 5 ? 1 : 0);
  return negative ? -value : value;
}

std::string CommaNote(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return {};
  return " It holds a comma: amounts and quantities are written without thousands separators, with \".\" before "
         "the fraction (1000.00, not 1,000).";
}

std::string NotAnAmount(const std::string& what, std::string_view text) {
  return "The " + what + " \"" + std::string(text) + "\" is not an amount." + CommaNote(text);
}

std::int64_t MulDivRound(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  // |value * numerator| < 2^126: the product itself cannot overflow.
  const __int128 product = static_cast<__int128>(value) * numerator;
  const __int128 half = denominator / 2;
  // Half the denominator is added to the magnitude before truncating. For example, 7 * 1 / 2 gives
  // 4 and -7 * 1 / 2 gives -4, while 5 * 1 / 3 gives (5 + 1) / 3 = 2.
  const __int128 result = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  if (result > INT64_MAX) return INT64_MAX;
  if (result < INT64_MIN) return INT64_MIN;
  return static_cast<std::int64_t>(result);
}

namespace {

std::string AmountText(std::int64_t cents, bool grouped) {
  // Unsigned, so that the most negative amount has a magnitude too.
  const std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  std::string whole = std::to_string(magnitude / 100);
  if (grouped) {
    // Commas go in from the right: "1234567" gets one at 4 ("1234,567") and then at 1
    // ("1,234,567").
    for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, ",");
  }
  // The sign goes before the dollar sign: -500 cents prints "-$5.00".
  return std::string(cents < 0 ? "-$" : "$") + whole + "." + fraction;
}

}  // namespace

std::string Money::Text() const { return AmountText(cents_, false); }
std::string Money::GroupedText() const { return AmountText(cents_, true); }

}  // namespace quillcart::sandbox
