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

// A decimal text ("12.5", "$4.50", "-1.5", " 3 ") as an integer scaled by
// 10^scale, rounded half away from zero. Empty text, other characters, more
// than one separator or a magnitude beyond kMaxWholeUnits give nothing.
// "," is taken as the decimal separator, as a comma-decimal system writes it.
std::optional<std::int64_t> ParseScaled(std::string_view text, int scale);

// value * numerator / denominator, rounded half away from zero (denominator > 0).
std::int64_t MulDivRound(std::int64_t value, std::int64_t numerator, std::int64_t denominator);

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
  // "$12.50", "-$5.00".
  std::string Text() const;

  constexpr Money operator+(Money other) const { return Money(cents_ + other.cents_); }
  constexpr Money operator-(Money other) const { return Money(cents_ - other.cents_); }
  constexpr Money& operator+=(Money other) { cents_ += other.cents_; return *this; }
  constexpr bool operator==(const Money& other) const = default;
  constexpr auto operator<=>(const Money& other) const = default;

 private:
  constexpr explicit Money(std::int64_t cents) : cents_(cents) {}
  std::int64_t cents_ = 0;
};

}  // namespace quillcart::sandbox
