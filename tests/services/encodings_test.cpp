#include "services/encodings.h"

#include <gtest/gtest.h>

namespace quillcart {
namespace {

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

TEST(Rc4TextTest, TwiceWithTheSameKeyGivesTheText) {
  std::string key("k\0y!", 4);
  std::string text = "any bytes \x01\xFF";
  EXPECT_EQ(Rc4Text(key, Rc4Text(key, text)), text);
  EXPECT_EQ(Rc4Text(key, text), Rc4Text(key, text));
}

TEST(StoredKeyTest, RoundTripsOnThisMachine) {
  EXPECT_EQ(MachineKey().size(), 4u);
  EXPECT_EQ(DecodeStoredKey(EncodeStoredKey("secret key")), "secret key");
  EXPECT_EQ(EncodeStoredKey(""), "");
}

}  // namespace
}  // namespace quillcart
