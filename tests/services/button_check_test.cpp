// The check a protected purchase button carries: which fields count, and
// the bytes of their sum.

#include "services/button_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "services/encodings.h"

namespace quillcart {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// ProtectionSumText lays a 32-bit sum out as four bytes, least significant first: 0x01020304
// becomes 04 03 02 01, and zero gives four NUL bytes.
TEST(ProtectionSumTextTest, LeastSignificantByteFirst) {
  EXPECT_EQ(ProtectionSumText(0x01020304u), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(ProtectionSumText(0), std::string(4, '\0'));
}

// One field list with the expected 32-bit sum of its protected values' TextCrc32, compared as
// ProtectionSumText bytes.
struct SumCase {
  const char* name;
  Fields fields;
  std::uint32_t sum;
};

class ProtectionSumBytesTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(ProtectionSumBytesTest, SumsTheProtectedValues) {
  EXPECT_EQ(ProtectionSumBytes(GetParam().fields), ProtectionSumText(GetParam().sum));
}

// Only the nine names in EveryProtectedField count, matched in any letter case but whole, so sku1
// does not count. A field with an empty value adds nothing, and no fields sum to zero.
INSTANTIATE_TEST_SUITE_P(
    Fields, ProtectionSumBytesTest,
    ::testing::Values(
        SumCase{"None", {}, 0},
        SumCase{"OneField", {{"sku", "MF-100"}}, TextCrc32("MF-100")},
        SumCase{"NameInAnyCase", {{"SKU", "MF-100"}, {"Price", "$8.5"}}, TextCrc32("MF-100") + TextCrc32("$8.5")},
        SumCase{"OthersLeftOut",
                {{"merchant", "1234"}, {"sku", "A"}, {"zovkey", "x"}, {"sku1", "B"}, {"personalize", "hi"}},
                TextCrc32("A")},
        SumCase{"EmptyValuesLeftOut", {{"sku", "A"}, {"weight", ""}, {"quantity", ""}}, TextCrc32("A")},
        SumCase{"EveryProtectedField",
                {{"sku", "1"}, {"price", "2"}, {"description", "3"}, {"weight", "4"}, {"ship_free", "5"},
                 {"quantity_lock", "6"}, {"zov_minimumquantity", "7"}, {"taxable", "8"}, {"quantity", "9"}},
                TextCrc32("1") + TextCrc32("2") + TextCrc32("3") + TextCrc32("4") + TextCrc32("5") +
                    TextCrc32("6") + TextCrc32("7") + TextCrc32("8") + TextCrc32("9")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart
