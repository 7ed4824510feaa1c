#pragma once

// Amounts, quantities and weights of the shop as scaled integers, so that
// no binary fraction ever reaches a total: money in cents, quantities and
// weights in thousandths, rates in ten-thousandths.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillcart::sandbox {

// The largest magnitude any shop number may have, in whole units.
inline constexpr std::int64_t kMaxWholeUnits = 1'000'000'000;

// The largest order the shop takes, in cents ($99,999,999.99): no line,
// charge or total may come to more, nor to less than nothing.
inline constexpr std::int64_t kMaxOrderCents = 9'999'999'999;

// A decimal text ("12.5", "$4.50", "-1.5", " 3 ") as an integer scaled by
// 10^scale, rounded half away from zero. Empty text, other characters, more
// than one separator or a magnitude beyond kMaxWholeUnits give nothing. A
// comma is refused: "1,000" could be a thousand or one, and the buttons
// never write one.
std::optional<std::int64_t> ParseScaled(std::string_view text, int scale);

// What to add to a refusal of `text` when it holds a comma, the likely
// reason it did not parse; the empty text otherwise.
std::string CommaNote(std::string_view text);
// "The price "1,000" is not an amount." with the comma note.
std::string NotAnAmount(const std::string& what, std::string_view text);

// value * numerator / denominator, rounded half away from zero (denominator
// > 0). A result beyond the 64-bit range is held at its end, never wrapped.
std::int64_t MulDivRound(std::int64_t value, std::int64_t numerator, std::int64_t denominator);

// a + b, held at the end of the 64-bit range instead of wrapping: a sum that
// overflowed stays far beyond kMaxOrderCents, where the range check finds it.
constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

class Money {
 public:
  constexpr Money() = default;
  static constexpr Money Cents(std::int64_t cents) { return Money(cents); }
  // "$12.5", "12.50", "-3": nothing for text that is not an amount.
  static std::optional<Money> Parse(std::string_view text) {
    const auto cents = ParseScaled(text, 2);
    if (!cents) return std::nullopt;
    return Money(*cents);
  }
  constexpr std::int64_t cents() const { return cents_; }
  // "$12.50", "-$5.00"; grouped, "$99,999,999.99" (for messages only:
  // what the shop reads never holds a comma).
  std::string Text() const;
  std::string GroupedText() const;
  // Between 0 and kMaxOrderCents.
  constexpr bool InOrderRange() const { return cents_ >= 0 && cents_ <= kMaxOrderCents; }

  // Saturating (see SaturatingAdd).
  constexpr Money operator+(Money other) const { return Money(SaturatingAdd(cents_, other.cents_)); }
  constexpr Money operator-(Money other) const {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(cents_, other.cents_, &difference)) return Money(difference);
    return Money(other.cents_ < 0 ? INT64_MAX : INT64_MIN);
  }
  constexpr Money& operator+=(Money other) { return *this = *this + other; }
  constexpr bool operator==(const Money& other) const = default;
  constexpr auto operator<=>(const Money& other) const = default;

 private:
  constexpr explicit Money(std::int64_t cents) : cents_(cents) {}
  std::int64_t cents_ = 0;
};

// The largest order as the shopper is told it.
inline std::string MaxOrderText() { return Money::Cents(kMaxOrderCents).GroupedText(); }

}  // namespace quillcart::sandbox
