/*
 * Turns doubles into the general number text, and builds and splits the semicolon-separated texts
 * of option values and quantity breaks. FormatOptionValue builds on FormatGeneralNumber, and
 * ParseQuantityBreaks reads back what FormatQuantityBreaks writes.
 */
#include "services/number_formats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quillcart {

std::string FormatGeneralNumber(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // Fifteen significant digits, then the exponent after rounding decides
  // between fixed and scientific notation.
  char buffer[64];
  // %.14E prints one digit, a point and fourteen more, with the exponent of the already rounded
  // value.
  std::snprintf(buffer, sizeof buffer, "%.14E", value);
  std::string text(buffer);
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  const std::size_t e = text.find('E');
  const int exponent = std::atoi(text.c_str() + e + 1);
  // The point is dropped: 1234.5 prints as 1.23450000000000E+03, giving digits 123450000000000 and
  // exponent 3, and the loop below trims them to 12345.
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent < 15 && exponent >= -5) {
    if (exponent < 0) {
      out += "0.";
      // For 0.00125 the exponent is -3, so two zeros follow "0." and the digits 125 give 0.00125.
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      // whole is the count of digits before the point: for 1234.5 it is 4, so 12345 splits into
      // 1234.5; for 1500 the digits 15 are padded with two zeros.
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole);
        out += '.';
        out += digits.substr(whole);
      }
    }
  } else {
    // Outside that range one digit leads the rest: 1.5e20 gives 1.5E20 and 1e-6 gives 1E-6.
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

std::string FormatOptionValue(double adjustment, const std::string& label, int position) {
  // Only a positive adjustment gets "+"; a negative one already carries "-" from
  // FormatGeneralNumber, and zero gets no sign.
  std::string out = adjustment > 0 ? "+" : "";
  out += FormatGeneralNumber(adjustment);
  out += ';';
  out += label;
  out += ';';
  out += std::to_string(position);
  return out;
}

std::string SplitField(const std::string& text, int i) {
  std::size_t from = 0;
  // Skips i separators; for i 0 nothing is skipped and the first field comes back.
  for (int n = 0; n < i; ++n) {
    std::size_t semicolon = text.find(';', from);
    if (semicolon == std::string::npos) return std::string();
    from = semicolon + 1;
  }
  std::size_t to = text.find(';', from);
  // Without a further ";" the field runs to the end of the text.
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string FormatQuantityBreaks(const std::vector<QuantityBreak>& breaks) {
  std::string out;
  for (const QuantityBreak& b : breaks) {
    out += b.quantity;
    out += '-';
    out += b.price;
    out += ';';
  }
  return out;
}

std::vector<QuantityBreak> ParseQuantityBreaks(const std::string& text) {
  std::vector<QuantityBreak> breaks;
  QuantityBreak current;
  bool on_price = false;
  for (char c : text) {
    // A "-" is never stored, so a second "-" in one break is dropped and the characters after it
    // still join the price.
    if (c == '-') {
      on_price = true;
    } else if (c == ';') {
      // Each ";" pushes a break, so two in a row give a break with both texts empty.
      breaks.push_back(std::move(current));
      current = QuantityBreak();
      on_price = false;
    } else {
      (on_price ? current.price : current.quantity).push_back(c);
    }
  }
  return breaks;
}

}  // namespace quillcart
