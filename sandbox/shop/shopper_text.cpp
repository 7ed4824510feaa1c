/*
 * Converts posted form text into the shop's Windows-1252 form, and writes shop text out as a
 * JavaScript literal that can sit in a script. ShopperFields decides once per form whether to read
 * it as UTF-8, then converts each field that is valid UTF-8. JsString reads numeric character
 * references back as the characters they stand for, so a character kept as a reference comes out
 * as a single escape.
 */
#include "sandbox/shop/shopper_text.h"

#include <cstdint>
#include <cstdio>

#include "services/text_codec.h"

namespace quillcart::sandbox {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The code point of the numeric character reference at the start of
// `text` and its length, or 0.
std::size_t Reference(std::string_view text, char32_t& cp) {
  // A reference needs at least '&#', a digit and ';', so shorter text is never one.
  if (text.size() < 4 || text[0] != '&' || text[1] != '#') return 0;
  const bool hex = text[2] == 'x' || text[2] == 'X';
  std::size_t i = hex ? 3 : 2;
  const std::size_t first = i;
  std::uint32_t value = 0;
  // At most seven digits are read, which keeps value within 32 bits; e.g. '&#x1F600;' reads
  // 0x1F600 with i stopping at the ';' at 8, and 9 is returned.
  for (; i < text.size() && i - first < 7; ++i) {
    const char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : -1;
    if (hex && digit < 0 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')) digit = (c | 0x20) - 'a' + 10;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
  }
  // No digits, a missing ';', zero or a value past U+10FFFF all leave the text as plain
  // characters.
  if (i == first || i >= text.size() || text[i] != ';' || value == 0 || value > 0x10FFFF) return 0;
  cp = value;
  return i + 1;
}

}  // namespace

Fields ShopperFields(const Fields& form) {
  bool utf8 = false;
  bool named = false;
  const std::string charset = FieldValue(form, "_charset_", &named);
  if (named) {
    std::string lower;
    for (char c : charset) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    utf8 = lower == "utf-8" || lower == "utf8";
  } else {
    bool any_wide = false, all_valid = true;
    for (const auto& [name, value] : form) {
      any_wide = any_wide || !IsAscii(name) || !IsAscii(value);
      all_valid = all_valid && IsValidUtf8(name) && IsValidUtf8(value);
    }
    utf8 = any_wide && all_valid;
  }
  Fields out;
  out.reserve(form.size());
  for (const auto& [name, value] : form) {
    if (name == "_charset_") continue;
    // Even in a form read as UTF-8, a field that is not valid UTF-8 is kept byte for byte.
    if (utf8 && IsValidUtf8(name) && IsValidUtf8(value)) {
      out.emplace_back(Utf8ToCp1252Referenced(name), Utf8ToCp1252Referenced(value));
    } else {
      out.emplace_back(name, value);
    }
  }
  return out;
}

std::string JsString(std::string_view text) {
  std::string out = "\"";
  auto escape = [&out](char32_t unit) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(unit));
    out += buffer;
  };
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = static_cast<unsigned char>(text[i]);
    std::size_t length = Reference(text.substr(i), cp);
    if (length == 0) {
      length = 1;
      // A lone high byte is a Windows-1252 character and is mapped to its code point.
      if (cp >= 0x80) cp = Cp1252CodePoint(text[i]);
    }
    i += length;
    if (cp >= 0x20 && cp < 0x7F && cp != '<' && cp != '>' && cp != '&' && cp != '\'' && cp != '"' && cp != '\\') {
      out += static_cast<char>(cp);
    } else if (cp >= 0x10000) {
      escape(0xD800 + ((cp - 0x10000) >> 10));
      escape(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      escape(cp);
    }
  }
  return out + "\"";
}

}  // namespace quillcart::sandbox
