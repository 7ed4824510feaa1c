#pragma once

// The numbers a button or a store setting may hold. The dialogs and the
// command line check a typed number against the same range, so a value one
// of them takes is never one the other refuses, and no button or setting
// carries an amount the service would refuse or a number its markup cannot
// show.

#include <string>

namespace quillcart {

struct ValueRange {
  double min = 0;
  double max = 0;
  bool whole = false;  // whole numbers only
  // A range with max <= min is no range: any number passes.
  bool Limited() const { return max > min; }
};

// The largest amount of money one order may come to, and so any price,
// charge or rate.
inline constexpr double kMaxAmount = 99999999.99;

inline constexpr ValueRange kNoRange{};
inline constexpr ValueRange kAmountRange{0, kMaxAmount, false};
// An option may lower the price as well as raise it.
inline constexpr ValueRange kAdjustmentRange{-kMaxAmount, kMaxAmount, false};
// The most one cart line holds.
inline constexpr double kMaxLineQuantity = 100000;

// "from 0 to 99999999.99", "a whole number from 1 to 100000".
std::string RangeText(const ValueRange& range);

// The empty text when `value` lies within `range` (and is whole when it must
// be); else what it must be ("must be a number from 0 to 99999999.99").
std::string RangeProblem(double value, const ValueRange& range);

// A typed amount (blanks and one leading "$" allowed, as MoneyNumber reads
// it): the empty text when it is a number within `range`, else what it must
// be. A text that is no number at all is told so too.
std::string TypedRangeProblem(const std::string& text, const ValueRange& range);

}  // namespace quillcart
