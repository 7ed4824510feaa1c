#include "sandbox/shop/shopper_text.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "services/text_codec.h"

namespace quillcart::sandbox {
namespace {

// The code points of a UTF-8 text; false when it is not valid UTF-8.
bool DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += length;
  }
  return true;
}

std::string EncodeUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string Utf8ToShop(std::string_view text) {
  std::vector<char32_t> cps;
  DecodeUtf8(text, cps);
  std::string out;
  for (char32_t cp : cps) {
    const std::string byte = cp < 0x80 ? std::string(1, static_cast<char>(cp)) : Utf8ToCp1252(EncodeUtf8(cp));
    if (cp >= 0x80 && byte == "?") {
      out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
    } else {
      out += byte;
    }
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsUtf8(std::string_view text) {
  std::vector<char32_t> ignored;
  return DecodeUtf8(text, ignored);
}

// The code point of the numeric character reference at the start of
// `text` and its length, or 0.
std::size_t Reference(std::string_view text, char32_t& cp) {
  if (text.size() < 4 || text[0] != '&' || text[1] != '#') return 0;
  const bool hex = text[2] == 'x' || text[2] == 'X';
  std::size_t i = hex ? 3 : 2;
  const std::size_t first = i;
  std::uint32_t value = 0;
  for (; i < text.size() && i - first < 7; ++i) {
    const char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : -1;
    if (hex && digit < 0 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')) digit = (c | 0x20) - 'a' + 10;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
  }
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
      all_valid = all_valid && IsUtf8(name) && IsUtf8(value);
    }
    utf8 = any_wide && all_valid;
  }
  Fields out;
  out.reserve(form.size());
  for (const auto& [name, value] : form) {
    if (name == "_charset_") continue;
    if (utf8 && IsUtf8(name) && IsUtf8(value)) {
      out.emplace_back(Utf8ToShop(name), Utf8ToShop(value));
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
      if (cp >= 0x80) {
        std::vector<char32_t> cps;
        DecodeUtf8(Cp1252ToUtf8(std::string(1, text[i])), cps);
        cp = cps.empty() ? 0xFFFD : cps.front();
      }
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
