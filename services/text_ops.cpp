#include "services/text_ops.h"

#include <array>
#include <cmath>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quillcart {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string TrimBlanks(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

int TextToInt(const std::string& text) {
  // Leading blanks, a sign, and decimal digits or a "$"/"0x" hexadecimal
  // number; anything after the number makes the whole text bad.
  std::string t = text;
  std::size_t b = 0;
  while (b < t.size() && IsSpace(t[b])) ++b;
  bool negative = false;
  if (b < t.size() && (t[b] == '+' || t[b] == '-')) negative = t[b++] == '-';
  int base = 10;
  if (b < t.size() && t[b] == '$') {
    base = 16;
    ++b;
  } else if (b + 1 < t.size() && t[b] == '0' && (t[b + 1] == 'x' || t[b + 1] == 'X')) {
    base = 16;
    b += 2;
  }
  // from_chars takes a sign of its own; a second one would slip through.
  if (b >= t.size() || t[b] == '-' || t[b] == '+') return 0;
  long long value = 0;
  auto [end, ec] = std::from_chars(t.data() + b, t.data() + t.size(), value, base);
  if (ec != std::errc() || end != t.data() + t.size()) return 0;
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return 0;
  return static_cast<int>(value);
}

double TextToFloat(const std::string& text) {
  std::string t = TrimBlanks(text);
  if (t.empty()) return 0;
  // from_chars takes no "+" of its own.
  std::size_t b = t[0] == '+' ? 1 : 0;
  if (b == 1 && (t.size() == 1 || t[1] == '+' || t[1] == '-')) return 0;
  double value = 0;
  auto [end, ec] = std::from_chars(t.data() + b, t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return 0;
  return value;
}

int FindTextFrom(const std::string& text, const std::string& pattern, int start) {
  if (start < 1) start = 1;
  if (pattern.empty() || static_cast<std::size_t>(start) > text.size()) return 0;
  std::string hay = FoldCase(text);
  std::size_t pos = hay.find(FoldCase(pattern), static_cast<std::size_t>(start - 1));
  return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}

char RejectDoubleQuote(char key) { return key == '"' ? '\0' : key; }

char RejectQuotes(char key) { return key == '"' || key == '\'' ? '\0' : key; }

std::string CurrencySign() { return "$"; }

char FoldCase(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  // Windows-1252 capitals: À..Þ except the multiplication sign, and Š Œ Ž Ÿ.
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 16);
  if (u == 0x9F) return static_cast<char>(0xFF);
  return c;
}

std::string FoldCase(const std::string& text) {
  // The button writers fold the whole button once per field they set, so
  // this runs over every byte of a catalogue many times: eight plain ASCII
  // bytes at a time, the code page's other bytes by table.
  static const auto kFolded = [] {
    std::array<char, 256> folded{};
    for (int i = 0; i < 256; ++i) folded[static_cast<std::size_t>(i)] = FoldCase(static_cast<char>(i));
    return folded;
  }();
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::string out(text.size(), '\0');
  const char* from = text.data();
  char* to = out.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, from + i, 8);
    if ((word & kHighBits) == 0) {
      // Bytes below 0x80 only, so no sum below carries into the next byte:
      // the high bit tells >= 'A' and > 'Z'; capitals gain 0x20.
      const std::uint64_t at_least_a = word + 0x3F3F3F3F3F3F3F3Full;
      const std::uint64_t beyond_z = word + 0x2525252525252525ull;
      word |= ((at_least_a & ~beyond_z) & kHighBits) >> 2;
      std::memcpy(to + i, &word, 8);
    } else {
      for (std::size_t j = i; j < i + 8; ++j) to[j] = kFolded[static_cast<unsigned char>(from[j])];
    }
  }
  for (; i < n; ++i) to[i] = kFolded[static_cast<unsigned char>(from[i])];
  return out;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace quillcart
