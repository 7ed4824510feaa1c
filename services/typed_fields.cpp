/*
 * Reads typed text as numbers and filters the characters typed or pasted into edit boxes.
 * StrictNumber is the core reader: MoneyNumber drops a leading "$" before calling it, and
 * LeadingNumber tries ever shorter prefixes with it. Each key rule gives a KeyVerdict for one
 * character, and FilterInsertedText applies any one of them to the changed middle of an edit, so
 * pasted text meets the same rule as typed keys.
 */
#include "services/typed_fields.h"

#include <charconv>
#include <cmath>

namespace quillcart {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<double> StrictNumber(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  if (b == e) return std::nullopt;
  // from_chars takes a "-" but no "+", so a "+" is skipped here; a second sign after it is
  // refused, so "+-5" and "++5" give no value.
  if (text[b] == '+') {
    ++b;
    if (b == e || text[b] == '-' || text[b] == '+') return std::nullopt;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, value);
  // Trailing characters, and infinities or NaN that from_chars would read, give no value.
  if (ec != std::errc() || end != text.data() + e || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> MoneyNumber(const std::string& text) {
  std::size_t b = 0;
  while (b < text.size() && IsBlank(text[b])) ++b;
  // Blanks after the "$" are trimmed by StrictNumber, so " $ 5.25 " reads 5.25.
  if (b < text.size() && text[b] == '$') ++b;
  return StrictNumber(text.substr(b));
}

std::string NotANumberMessage(const std::string& text) {
  return "'" + text + "' is not a valid floating point value";
}

double LeadingNumber(const std::string& text) {
  // Longest prefix first: "12.5kg" tries "12.5kg", then "12.5k", then "12.5", which gives 12.5.
  for (std::size_t n = text.size(); n > 0; --n) {
    // Blanks would let a shorter prefix read like a longer one.
    if (IsBlank(text[n - 1])) continue;
    if (auto value = StrictNumber(text.substr(0, n))) return *value;
  }
  return 0;
}

KeyVerdict NumberBoxKey(char key) {
  if ((key >= '0' && key <= '9') || key == '-' || key == '.' || key == '\b') return {};
  return {false, true};
}

KeyVerdict DigitBoxKey(char key) {
  if ((key >= '0' && key <= '9') || key == '\b') return {};
  return {false, true};
}

KeyVerdict OptionLabelKey(char key) {
  if (key == '\r') return {false, false};
  if (key == '<' || key == '>' || key == '"') return {false, true};
  return {};
}

KeyVerdict QuantityBoxKey(char key) {
  if (key == '\r') return {false, false};
  return DigitBoxKey(key);
}

KeyVerdict PriceBoxKey(char key) {
  if (key == '\r') return {false, false};
  return {};
}

KeyVerdict LockBoxKey(char key) {
  if (key == '$' || key == ' ') return {};
  return NumberBoxKey(key);
}

FilteredEdit FilterInsertedText(const std::string& before, const std::string& after,
                                KeyVerdict (*rule)(char key)) {
  // The common prefix and suffix bound the changed middle. The suffix is capped so it never
  // overlaps the prefix. With before "12", after "1a52" and DigitBoxKey, the middle is "a5": "a"
  // is dropped with a beep, giving text "152" and caret 2.
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  FilteredEdit edit;
  edit.text = after.substr(0, prefix);
  for (std::size_t i = prefix; i < after.size() - suffix; ++i) {
    const KeyVerdict verdict = rule(after[i]);
    if (verdict.accept) {
      edit.text.push_back(after[i]);
    } else {
      edit.changed = true;
      edit.beep = edit.beep || verdict.beep;
    }
  }
  edit.caret = edit.text.size();
  edit.text.append(after, after.size() - suffix, suffix);
  return edit;
}

}  // namespace quillcart
