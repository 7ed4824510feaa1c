/*
 * Runs FoldedPattern::Find over a table of cases and compares the offset it returns with the
 * expected one, where npos means no match. The cases cover caseless matching of ASCII and Latin-1
 * letters, embedded NUL bytes, matches far from the start, the `from` start offset and a `limit`
 * that caps where a match may begin.
 */
#include "storefront/text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace quillcart {
namespace {

struct SearchCase {
  const char* name;
  std::string pattern;
  std::string text;
  std::size_t from;
  // Upper bound on where a match may start: in "xx form" the match sits at offset 3, and with
  // limit 3 nothing is found.
  std::size_t limit;
  std::size_t expected;
};

class FoldedPatternTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FoldedPatternTest, FindsTheFirstOccurrence) {
  const SearchCase& c = GetParam();
  FoldedPattern pattern(c.pattern);
  // The text goes in as pointer plus size, so NUL bytes inside it are searched like any other
  // byte.
  EXPECT_EQ(pattern.Find(c.text.data(), c.text.size(), c.from, c.limit), c.expected);
}

// Serves both as "no limit" in the limit column and as "no match" in the expected column.
const std::size_t kNone = std::string::npos;
// 10000 filler bytes push matches far in: "ADDITEx" (7 bytes) plus kFar puts the lower-case match
// at 7 + 10000 = 10007.
const std::string kFar = std::string(10000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Search, FoldedPatternTest,
    ::testing::Values(
        SearchCase{"CaselessAnchor", "<zovpur>", "a<ZOVPUR>", 0, kNone, 1},
        SearchCase{"LettersOnlyUpperFarAway", "additem", kFar + "ADDITEM", 0, kNone, 10000},
        SearchCase{"LettersOnlyLowerAfterUpperMiss", "additem", "ADDITEx" + kFar + "additem", 0,
                   kNone, 10007},
        SearchCase{"AtTheVeryEnd", "form", "xxform", 0, kNone, 2},
        SearchCase{"FromSkipsEarlier", "form", "form form", 1, kNone, 5},
        SearchCase{"LimitBoundsTheStart", "form", "xx form", 0, 3, kNone},
        SearchCase{"PatternLongerThanText", "forms", "form", 0, kNone, kNone},
        SearchCase{"AccentedLetters", "caf\xE9", "CAF\xC9", 0, kNone, 0},
        SearchCase{"NulBytes", std::string("a\0b", 3), std::string("xA\0B", 4), 0, kNone, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart
