/*
 * Tests the byte encodings: a base64 variant whose alphabet ends in ',' and '.' with '-' as
 * padding, a CRC-32 register started at zero with no final inversion, RC4, and the stored-key
 * encoding that combines them with a machine key. Fixed vectors pin exact outputs. RandomTexts
 * feeds round trips and a comparison against zlib's crc32 with seeded random bytes, so a failure
 * repeats on every run. FromHex and ToHex only turn vectors and failure messages into readable
 * hex.
 */
#include "services/encodings.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace quillcart {
namespace {

// Reads pairs of hex digits; a lone final digit is dropped.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

// Random byte strings over every byte value, the same on every run.
std::vector<std::string> RandomTexts(int count, std::size_t max_length) {
  std::mt19937 gen(20261213);
  std::uniform_int_distribution<std::size_t> length(0, max_length);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::string> texts;
  std::string all;
  // The first text holds each byte value once, in order, so every value is covered whatever the
  // generator draws. Then count more texts of length 0 to max_length follow.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  texts.push_back(all);
  for (int i = 0; i < count; ++i) {
    std::string t(length(gen), '\0');
    for (char& c : t) c = static_cast<char>(byte(gen));
    texts.push_back(t);
  }
  return texts;
}

struct Base64Case {
  const char* name;
  std::string bytes;
  std::string encoded;
};

class Base64Test : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, EncodesAndDecodes) {
  EXPECT_EQ(Encode64(GetParam().bytes), GetParam().encoded);
  EXPECT_EQ(Decode64(GetParam().encoded), GetParam().bytes);
}

// Padding shows in the cases: one byte encodes to two characters and '--', two bytes to three and
// '-', and four bytes, as in AccountNumber, take eight characters.
INSTANTIATE_TEST_SUITE_P(
    Vectors, Base64Test,
    ::testing::Values(Base64Case{"Empty", "", ""}, Base64Case{"Abc", "abc", "YWJj"},
                      Base64Case{"OneZero", std::string(1, '\0'), "AA--"},
                      Base64Case{"TwoZeros", std::string(2, '\0'), "AAA-"},
                      Base64Case{"HighBytes", "\xFB\xFF\xFF", ",..."},
                      Base64Case{"AccountNumber", "1234", "MTIzNA--"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decode64Test, SkipsCharactersOutsideTheAlphabet) {
  EXPECT_EQ(Decode64("YW Jj"), "abc");
  EXPECT_EQ(Decode64("YW\r\nJj"), "abc");
}

TEST(TextCrc32Test, StartsAtZeroWithoutInversion) {
  EXPECT_EQ(TextCrc32(""), 0u);
  EXPECT_EQ(TextCrc32("abc"), 0xCA6598D0u);
}

TEST(Encode64Test, RoundTripsRandomBytes) {
  for (const std::string& bytes : RandomTexts(500, 300)) {
    std::string encoded = Encode64(bytes);
    // Four characters per started group of three bytes: 4 bytes give (4+2)/3*4 = 8.
    ASSERT_EQ(encoded.size(), (bytes.size() + 2) / 3 * 4);
    ASSERT_EQ(encoded.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.-"),
              std::string::npos)
        << encoded;
    ASSERT_EQ(Decode64(encoded), bytes) << ToHex(bytes);
  }
}

// The overloads that write into a string clear it first rather than appending to it.
TEST(Encode64Test, OutputsAreEmptiedFirst) {
  std::string out = "stale";
  Encode64("", out);
  EXPECT_EQ(out, "");
  out = "stale";
  Decode64("YWJj", out);
  EXPECT_EQ(out, "abc");
}

TEST(Decode64Test, TrailingIndicesAndNul) {
  // A trailing index alone still yields its six bits shifted up: Y is index 24, and 24<<2 = 96,
  // the byte '`'. Likewise Z (25) gives 100, 'd', in YWJjZ.
  EXPECT_EQ(Decode64("Y"), "`") << "a lone trailing index still yields one byte";
  EXPECT_EQ(Decode64("YWJjZ"), "abcd");
  EXPECT_EQ(Decode64("YWJjZA"), "abcd");
  EXPECT_EQ(Decode64("YWJjZGU"), "abcde");
  EXPECT_EQ(Decode64(std::string("YW\0Jj", 5)), "a") << "reading stops at a NUL";
  EXPECT_EQ(Decode64("-- \t+/"), "") << "nothing from the alphabet, nothing out";
  EXPECT_EQ(Decode64("~YWJj"), "abc");
}

TEST(TextCrc32Test, IsZlibsCrcWithoutItsInversions) {
  // zlib starts at ~crc and inverts the result: with 0xFFFFFFFF in and the
  // result inverted again its register runs from 0 without inversion.
  for (const std::string& text : RandomTexts(300, 1000)) {
    uLong reference = crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(text.data()),
                            static_cast<uInt>(text.size())) ^ 0xFFFFFFFFul;
    ASSERT_EQ(TextCrc32(text), static_cast<std::uint32_t>(reference)) << ToHex(text);
  }
  // The plain zlib CRC of "abc" differs from TextCrc32's 0xCA6598D0, which shows that the two
  // start and end the register differently.
  uLong usual = crc32(0, reinterpret_cast<const Bytef*>("abc"), 3);
  EXPECT_EQ(usual, 0x352441C2ul);
}

// RC4 keystreams of published test vectors: enciphering zero bytes gives the
// keystream itself.
struct Rc4Case {
  const char* name;
  std::string key_hex;
  std::size_t offset;
  std::string keystream_hex;
};

class Rc4KeystreamTest : public ::testing::TestWithParam<Rc4Case> {};

TEST_P(Rc4KeystreamTest, MatchesThePublishedKeystream) {
  const Rc4Case& c = GetParam();
  // RC4 XORs the keystream into the text, so zeros come back as the keystream. Using offset+16
  // zeros lets the 16 bytes after offset be compared as 32 hex digits.
  std::string zeros(c.offset + 16, '\0');
  EXPECT_EQ(ToHex(Rc4Text(FromHex(c.key_hex), zeros).substr(c.offset)), c.keystream_hex);
}

INSTANTIATE_TEST_SUITE_P(
    PublishedVectors, Rc4KeystreamTest,
    ::testing::Values(
        Rc4Case{"Key40Offset0", "0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
        Rc4Case{"Key40Offset16", "0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
        Rc4Case{"Key40Offset240", "0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
        Rc4Case{"Key56Offset0", "01020304050607", 0, "293f02d47f37c9b633f2af5285feb46b"},
        Rc4Case{"Key56Offset16", "01020304050607", 16, "e620f1390d19bd84e2e0fd752031afc1"},
        Rc4Case{"Key64Offset0", "0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
        Rc4Case{"Key64Offset16", "0102030405060708", 16, "8263efdb45c4a18684ef87e6b19e5b09"},
        Rc4Case{"Key128Offset0", "0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        Rc4Case{"Key128Offset16", "0102030405060708090a0b0c0d0e0f10", 16,
                "5248c4959014126a6e8a84f11d1a9e1c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rc4TextTest, ClassicTextVectors) {
  EXPECT_EQ(ToHex(Rc4Text("Key", "Plaintext")), "bbf316e8d940af0ad3");
  EXPECT_EQ(ToHex(Rc4Text("Wiki", "pedia")), "1021bf0420");
  EXPECT_EQ(ToHex(Rc4Text("Secret", "Attack at dawn")), "4543cb48deea40ac797757fb1333");
}

// Key bytes count by length, not up to a NUL: a NUL before or after 'a' changes the output, and so
// does the last byte of a 255-byte key.
TEST(Rc4TextTest, EveryKeyByteTakesPartNulsIncluded) {
  std::string text = "same text";
  EXPECT_NE(Rc4Text(std::string("a\0", 2), text), Rc4Text("a", text));
  EXPECT_NE(Rc4Text(std::string("\0a", 2), text), Rc4Text("a", text));
  EXPECT_NE(Rc4Text(std::string(255, 'k'), text), Rc4Text(std::string(254, 'k') + "j", text));
  EXPECT_EQ(Rc4Text("k", ""), "");
}

TEST(Rc4TextTest, TwiceWithTheSameKeyGivesTheText) {
  std::string key("k\0y!", 4);
  std::string text = "any bytes \x01\xFF";
  EXPECT_EQ(Rc4Text(key, Rc4Text(key, text)), text);
  EXPECT_EQ(Rc4Text(key, text), Rc4Text(key, text));
}

TEST(Rc4TextTest, RandomTextsRoundTripWithRandomKeys) {
  std::vector<std::string> texts = RandomTexts(200, 400);
  for (std::size_t i = 1; i < texts.size(); ++i) {
    // Each key is the previous random text cut to 255 bytes, with "k" standing in for an empty
    // one.
    std::string key = texts[i - 1].substr(0, 255);
    if (key.empty()) key = "k";
    std::string cipher = Rc4Text(key, texts[i]);
    ASSERT_EQ(cipher.size(), texts[i].size());
    ASSERT_EQ(Rc4Text(key, cipher), texts[i]);
  }
}

TEST(StoredKeyTest, RoundTripsOnThisMachine) {
  std::string machine = MachineKey();
  EXPECT_EQ(machine.size(), 4u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MachineKey(), machine) << "obtained anew, always the same";
  for (const std::string& key : RandomTexts(50, 64)) {
    if (key.empty()) continue;
    ASSERT_EQ(DecodeStoredKey(EncodeStoredKey(key)), key) << ToHex(key);
    // A stored key is the RC4 of the key under the machine key, encoded with Encode64, so decoding
    // it depends on getting the same machine key back. Empty keys are skipped here, and an empty
    // key encodes to empty text.
    ASSERT_EQ(EncodeStoredKey(key), Encode64(Rc4Text(machine, key)));
  }
  EXPECT_EQ(DecodeStoredKey(""), "");
  EXPECT_EQ(DecodeStoredKey(EncodeStoredKey("secret key")), "secret key");
  EXPECT_EQ(EncodeStoredKey(""), "");
}

}  // namespace
}  // namespace quillcart
