#pragma once

// The one place where texts change encoding. Inside the system and on the
// wire texts are Windows-1252 bytes; widgets and the terminal speak UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillcart {

// Windows-1252 bytes to UTF-8. The five bytes that code page leaves undefined
// map to the C1 control characters of the same value.
std::string Cp1252ToUtf8(const std::string& bytes);

// UTF-8 to Windows-1252. A character the code page cannot hold becomes one
// "?"; so does each byte that is not part of valid UTF-8 (overlong forms,
// surrogates and code points beyond U+10FFFF included).
std::string Utf8ToCp1252(const std::string& utf8);

// The same, but a character the code page cannot hold becomes its numeric
// character reference ("&#913;"), as a browser posts it from a
// Windows-1252 page.
std::string Utf8ToCp1252Referenced(const std::string& utf8);

// Whether `utf8` is valid UTF-8 as Utf8ToCp1252 reads it.
bool IsValidUtf8(std::string_view utf8);

// The code point of one Windows-1252 byte.
char32_t Cp1252CodePoint(char byte);

}  // namespace quillcart

namespace quillcart {

// The position (from 1, counted in characters) of the first character of
// `utf8` that Windows-1252 cannot hold, or that is not valid UTF-8; 0 when
// every character converts both ways unchanged.
std::size_t FirstUnmappableCharacter(const std::string& utf8);

}  // namespace quillcart
