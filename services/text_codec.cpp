#include "services/text_codec.h"

#include <cstdint>
#include <string_view>

namespace quillcart {
namespace {

// Code points of the bytes 0x80..0x9F; the rest equal their byte value.
constexpr char32_t kHighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char ToByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighHalf[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    AppendUtf8(out, u >= 0x80 && u < 0xA0 ? kHighHalf[u - 0x80] : u);
  }
  return out;
}

namespace {

// The code point of the UTF-8 sequence at `i`, moving `i` past it; false
// (with `i` moved one byte on) when the bytes there are not valid UTF-8.
// Overlong forms (which could smuggle a quote or a NUL past the filters),
// surrogates and code points beyond Unicode are not valid.
bool NextCodePoint(std::string_view utf8, std::size_t& i, char32_t& cp) {
  const std::size_t n = utf8.size();
  unsigned char u = static_cast<unsigned char>(utf8[i]);
  int extra = u < 0x80 ? 0 : (u >> 5) == 6 ? 1 : (u >> 4) == 14 ? 2 : (u >> 3) == 30 ? 3 : -1;
  if (extra < 0) {
    ++i;
    return false;
  }
  cp = extra == 0 ? u : u & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= n || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
  }
  constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++i;
    return false;
  }
  i += extra + 1;
  return true;
}

// Utf8ToCp1252 and its referencing twin differ only in what a character
// outside the code page becomes.
template <typename Unmapped>
std::string ToCp1252(std::string_view utf8, Unmapped unmapped) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    if (!NextCodePoint(utf8, i, cp)) {
      out += '?';
      continue;
    }
    const char byte = ToByte(cp);
    if (byte == '?' && cp != '?') {
      unmapped(out, cp);
    } else {
      out += byte;
    }
  }
  return out;
}

}  // namespace

std::string Utf8ToCp1252(const std::string& utf8) {
  return ToCp1252(utf8, [](std::string& out, char32_t) { out += '?'; });
}

std::string Utf8ToCp1252Referenced(const std::string& utf8) {
  return ToCp1252(utf8, [](std::string& out, char32_t cp) {
    out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
  });
}

bool IsValidUtf8(std::string_view utf8) {
  char32_t cp = 0;
  for (std::size_t i = 0; i < utf8.size();)
    if (!NextCodePoint(utf8, i, cp)) return false;
  return true;
}

char32_t Cp1252CodePoint(char byte) {
  const auto u = static_cast<unsigned char>(byte);
  return u >= 0x80 && u < 0xA0 ? kHighHalf[u - 0x80] : u;
}

}  // namespace quillcart

namespace quillcart {

std::size_t FirstUnmappableCharacter(const std::string& utf8) {
  std::size_t position = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + length > utf8.size()) length = utf8.size() - i;
    const std::string one = utf8.substr(i, length);
    ++position;
    if (Cp1252ToUtf8(Utf8ToCp1252(one)) != one) return position;
    i += length;
  }
  return 0;
}

}  // namespace quillcart
