/*
 * Tests conversion between Windows-1252 bytes and UTF-8 in both directions. Every byte must
 * round-trip, and labelled characters must map to known sequences. Each code point of the basic
 * plane must either come back to its own byte or become "?". Invalid UTF-8 must yield one "?" per
 * byte. The referenced variant must write numeric character references for characters outside the
 * code page. Utf8Of builds expected UTF-8 locally, so the code point sweep does not lean on the
 * converter under test.
 */
#include "services/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillcart {
namespace {

// Picks the length by range: below 0x80 one byte, below 0x800 two, below 0x10000 three, else four.
// For U+20AC: cp>>12 is 2 giving E2, (cp>>6)&0x3F is 2 giving 82, and cp&0x3F is 2C giving AC.
// That makes E2 82 AC, the euro row below. It accepts surrogates, so the sweep skips them itself.
std::string Utf8Of(char32_t cp) {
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

// Each byte is checked alone and then all 256 joined, so a conversion that treats a byte
// differently beside its neighbours also fails.
TEST(TextCodecTest, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    all += one;
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << b;
  }
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TextCodecTest, KnownCharacters) {
  struct Case {
    const char* what;
    std::string cp1252, utf8;
  };
  // Every row is checked both ways, so each pair must be an exact inverse. The undefined bytes go
  // to two-byte C2 sequences and come back to the same byte.
  for (const Case& c : std::vector<Case>{
           {"euro sign", "\x80", "\xE2\x82\xAC"},
           {"price", "\x80 12,50", "\xE2\x82\xAC 12,50"},
           {"e acute", "Caf\xE9", "Caf\xC3\xA9"},
           {"left double quotation mark", "\x93", "\xE2\x80\x9C"},
           {"trade mark", "\x99", "\xE2\x84\xA2"},
           {"Y diaeresis", "\x9F", "\xC5\xB8"},
           {"y diaeresis", "\xFF", "\xC3\xBF"},
           {"no-break space", "\xA0", "\xC2\xA0"},
           {"undefined byte as C1 control", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
           {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

// Exactly one code point maps onto each byte; every other one becomes "?".
TEST(TextCodecTest, EveryCodePointMapsToItsByteOrAQuestionMark) {
  int mapped = 0;
  // Sweeps U+0000 to U+FFFF but skips D800 to DFFF, since surrogates have no valid UTF-8 form.
  // Every result must be exactly one byte.
  for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string utf8 = Utf8Of(cp);
    std::string byte = Utf8ToCp1252(utf8);
    ASSERT_EQ(byte.size(), 1u) << std::hex << static_cast<unsigned>(cp);
    // A "?" counts as mapped only for '?' itself. A count of 256 then means each byte is reached
    // by exactly one code point, and each reverses.
    if (byte != "?" || cp == '?') {
      ++mapped;
      EXPECT_EQ(Cp1252ToUtf8(byte), utf8) << std::hex << static_cast<unsigned>(cp);
    }
  }
  EXPECT_EQ(mapped, 256);
  // Whole characters, not bytes, become "?": the four-byte character gives one, and the two
  // three-byte characters give two.
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?") << "a character outside the code page is one ?";
  EXPECT_EQ(Utf8ToCp1252("\xE6\x97\xA5\xE6\x9C\xAC"), "??");
  EXPECT_EQ(Utf8ToCp1252("\xC2\x80"), "?") << "U+0080 is not the euro sign's byte";
}

// Overlong forms, surrogates, code points past U+10FFFF and never-used lead bytes give one "?" for
// each byte consumed. Both converters agree on this, and IsValidUtf8 refuses all of them.
TEST(TextCodecTest, InvalidUtf8BecomesOneQuestionMarkPerByte) {
  struct Case {
    const char* what;
    std::string utf8, cp1252;
  };
  for (const Case& c : std::vector<Case>{
           {"lone continuation byte", "a\x80z", "a?z"},
           {"truncated at the end", "a\xE2\x82", "a??"},
           {"lead byte before ASCII", "a\xC3z", "a?z"},
           {"overlong double quote", "\xC0\xA2", "??"},
           {"overlong NUL", "x\xC0\x80y", "x??y"},
           {"overlong three bytes", "\xE0\x80\xAF", "???"},
           {"overlong four bytes", "\xF0\x80\x82\xAC", "????"},
           {"surrogate", "\xED\xA0\x80", "???"},
           {"beyond Unicode", "\xF4\x90\x80\x80", "????"},
           {"never-used bytes", "\xFE\xFF\xF8", "???"},
           {"latin-1 text taken for UTF-8", "Caf\xE9", "Caf?"},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    EXPECT_EQ(Utf8ToCp1252Referenced(c.utf8), c.cp1252) << "invalid bytes are no characters to refer to";
    EXPECT_FALSE(IsValidUtf8(c.utf8));
  }
}

// What a shop page in Windows-1252 receives from a browser: the characters
// it holds as bytes, the others as numeric references.
TEST(TextCodecTest, CharactersOutsideTheCodePageBecomeReferences) {
  // Characters in the code page become their byte, and the others become decimal references. For
  // example, U+0391 is 913, and U+1F600 is 128512 as one reference, not two.
  struct Case {
    const char* what;
    std::string utf8, cp1252;
  };
  for (const Case& c : std::vector<Case>{
           {"plain", "Tea?", "Tea?"},
           {"in the code page", "Caf\xC3\xA9 \xE2\x82\xAC" "5", "Caf\xE9 \x80" "5"},
           {"Greek", "\xCE\x91\xCE\xBB", "&#913;&#955;"},
           {"beyond the basic plane", "a\xF0\x9F\x98\x80", "a&#128512;"},
           {"a C1 control keeps its byte", "\xC2\x81", "\x81"},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToCp1252Referenced(c.utf8), c.cp1252);
    EXPECT_TRUE(IsValidUtf8(c.utf8));
  }
  // Maps a single byte to its code point: 0x80 gives the euro sign, while 0xE9 keeps its own
  // value.
  EXPECT_EQ(Cp1252CodePoint('\x80'), U'\x20AC');
  EXPECT_EQ(Cp1252CodePoint('\xE9'), U'\xE9');
}

}  // namespace
}  // namespace quillcart
