/*
 * Tests oxmHTML, whose Load scans text into a flat list of tag records and returns a code. Each
 * record holds a name, attributes, start and end positions, a parent index and a state. FindTag,
 * FirstChild and NextDescendant then walk that list. The table cases fix exact behaviour: some
 * valueless attributes are dropped, a carriage return joins the tag name, and comments become
 * tags. Load returns 1 with stray brackets or doubled equals signs and 3 with an unmatched end
 * tag. The hostile cases only require that scanning finishes within the attribute limit.
 */
#include "storefront/html_scanner.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace quillcart {
namespace {

// One attribute expected on the first tag.
struct Expected {
  // One attribute name and value expected on the first tag.
  const char* name;
  const char* value;
};

struct ScanCase {
  const char* name;
  std::string text;  // the space is appended by the test
  // The code Load is expected to return.
  int result;
  std::vector<std::string> tag_names;
  std::vector<Expected> first_tag_attributes;  // checked in order, all of them
};

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

// A space is appended because the scanner never reads the last character of its text.
TEST_P(ScanTest, RecordsTagsAndAttributes) {
  const ScanCase& c = GetParam();
  oxmHTML scanner;
  EXPECT_EQ(scanner.Load(c.text + " "), c.result);
  ASSERT_EQ(scanner.TagCount(), static_cast<int>(c.tag_names.size()));
  for (int i = 0; i < scanner.TagCount(); ++i) EXPECT_EQ(scanner.TagName(i), c.tag_names[i]) << i;
  if (!c.first_tag_attributes.empty()) {
    const TagRecord* first = scanner.Tag(0);
    ASSERT_EQ(first->attributes.size(), c.first_tag_attributes.size());
    for (std::size_t a = 0; a < c.first_tag_attributes.size(); ++a) {
      EXPECT_EQ(first->attributes[a].name, c.first_tag_attributes[a].name);
      EXPECT_EQ(first->attributes[a].value, c.first_tag_attributes[a].value);
    }
  }
}

// "<a =x>" shows that the token finished before "=" becomes an attribute of the tag, so x ends up
// as the tag name. "<p></b>" keeps "/b" as a record and returns 3.
INSTANTIATE_TEST_SUITE_P(
    Scanner, ScanTest,
    ::testing::Values(
        ScanCase{"DoubleQuotedHidden", R"(<input type="hidden" name="price" value="$1.50">)", 0,
                 {"input"}, {{"type", "hidden"}, {"name", "price"}, {"value", "$1.50"}}},
        ScanCase{"UnquotedAndSingleQuoted", "<INPUT TYPE=submit NAME=additem3 VALUE='Add to Cart'>", 0,
                 {"INPUT"}, {{"TYPE", "submit"}, {"NAME", "additem3"}, {"VALUE", "Add to Cart"}}},
        ScanCase{"ValuelessInTheMiddleIsDropped", R"(<input checked type="radio">)", 0, {"input"},
                 {{"type", "radio"}}},
        ScanCase{"ValuelessAtTheEndIsKept", R"(<input type="radio" checked>)", 0, {"input"},
                 {{"type", "radio"}, {"checked", ""}}},
        ScanCase{"EmptyQuotedValue", R"(<input value="" name="x">)", 0, {"input"},
                 {{"value", ""}, {"name", "x"}}},
        ScanCase{"NestedEndTagsAreNotKept", "<p>a<b>c</b></p>", 0, {"p", "b"}, {}},
        ScanCase{"UnmatchedEndTagStays", "<p></b>", 3, {"p", "/b"}, {}},
        ScanCase{"EndTagOfClosedTagStays", "<b></b></b>", 3, {"b", "/b"}, {}},
        ScanCase{"GreaterThanInsideQuotes", R"(<a title="x>y" href='<b>'>)", 0, {"a"},
                 {{"title", "x>y"}, {"href", "<b>"}}},
        ScanCase{"LessThanInsideATag", "<a <b>", 1, {"a"}, {}},
        ScanCase{"NamelessEquals", "<a b==c>", 1, {"a"}, {{"b", "c"}}},
        ScanCase{"EqualsTakesTheFinishedToken", "<a =x>", 0, {"x"}, {{"a", ""}}},
        ScanCase{"StrayGreaterThan", "text > more <a>", 1, {"a"}, {}},
        ScanCase{"CarriageReturnJoinsTheName", "<form\r\nmethod=post>", 0, {"form\r"},
                 {{"method", "post"}}},
        ScanCase{"CommentIsATag", "<!-- note --><p>", 0, {"!--", "p"}, {}},
        ScanCase{"TextBetweenTagsIgnored", "hello <br> world", 0, {"br"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// In "<p>a<b>c</b></p> ", start is the index after "<" (1 for p). end is one past the ">" of the
// matching end tag: 12 for b, whose "</b>" ends at 11, and 16 for p.
TEST(ScannerTest, NestedTagsGetParentsAndClosedState) {
  oxmHTML scanner;
  scanner.Load("<p>a<b>c</b></p> ");
  ASSERT_EQ(scanner.TagCount(), 2);
  EXPECT_EQ(scanner.Tag(0)->state, kTagClosed);
  EXPECT_EQ(scanner.Tag(1)->state, kTagClosed);
  EXPECT_EQ(scanner.Tag(1)->parent, 0);
  EXPECT_EQ(scanner.Tag(0)->parent, -1);
  EXPECT_EQ(scanner.Tag(0)->start, 1);
  EXPECT_EQ(scanner.Tag(0)->end, 16);
  EXPECT_EQ(scanner.Tag(1)->end, 12);
}

// A lone end tag is kept as a record with state kTagUnmatchedEnd, and Load returns 3.
TEST(ScannerTest, UnmatchedEndTagState) {
  oxmHTML scanner;
  EXPECT_EQ(scanner.Load("</b> "), 3);
  EXPECT_EQ(scanner.Tag(0)->state, kTagUnmatchedEnd);
}

// Without a trailing space, both tags are still recorded. The unclosed b keeps end -1.
TEST(ScannerTest, LastCharacterIsNotScanned) {
  oxmHTML scanner;
  scanner.Load("<a><b>");
  ASSERT_EQ(scanner.TagCount(), 2);
  EXPECT_EQ(scanner.Tag(1)->end, -1);
}

// The inner "</table>" closes the inner table. The outer table stays kTagNormal, and its end tag
// is kept as a separate "/table" record.
TEST(ScannerTest, InnerTableOfTheSameNameHidesTheOuterEnd) {
  oxmHTML scanner;
  scanner.Load("<table><tr><table></table></tr></table> ");
  ASSERT_EQ(scanner.TagCount(), 4);  // table, tr, table, and the outer end tag kept
  EXPECT_EQ(scanner.TagName(3), "/table");
  EXPECT_EQ(scanner.Tag(0)->state, kTagNormal);
}

// FindTag ignores letter case. Starting with FirstChild, NextDescendant visits every nested tag in
// document order and stops at the form's end, so input "c" after "</form>" is not visited.
TEST(ScannerTest, VisitsEveryTagInsideTheFirstForm) {
  oxmHTML scanner;
  scanner.Load(
      "<p>x</p><form><table><tr><td><input name=a></td></tr></table><input name=b></form>"
      "<input name=c> ");
  int form = scanner.FindTag("FORM");
  ASSERT_NE(form, -1);
  std::vector<std::string> seen;
  for (int t = scanner.FirstChild(form); t != -1; t = scanner.NextDescendant(form, t)) {
    seen.push_back(scanner.TagName(t) + scanner.AttributeValue(t, "name"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"table", "tr", "td", "inputa", "inputb"}));
}

// Out-of-range indices give "", -1 or nullptr rather than failing. AttributeValue matches names
// regardless of letter case.
TEST(ScannerTest, LookupsOutOfRange) {
  oxmHTML scanner;
  scanner.Load("<a href=x> ");
  EXPECT_EQ(scanner.TagName(-1), "");
  EXPECT_EQ(scanner.TagName(1), "");
  EXPECT_EQ(scanner.AttributeValue(5, "href"), "");
  EXPECT_EQ(scanner.AttributeValue(0, "HREF"), "x");
  EXPECT_EQ(scanner.FindTag("b"), -1);
  EXPECT_EQ(scanner.FirstChild(0), -1);
  EXPECT_EQ(scanner.NextDescendant(7, 0), -1);
  scanner.Load("<p><b></b></p> ");
  EXPECT_EQ(scanner.NextDescendant(0, std::numeric_limits<int>::max()), -1);
  EXPECT_EQ(scanner.Tag(3), nullptr);
}

// Only the first 20 attributes are stored, so a19 is found and a20 reads as empty.
TEST(ScannerTest, KeepsTwentyAttributes) {
  std::string tag = "<x";
  for (int i = 0; i < 25; ++i) tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  tag += "> ";
  oxmHTML scanner;
  scanner.Load(tag);
  ASSERT_EQ(scanner.Tag(0)->attributes.size(), 20u);
  EXPECT_EQ(scanner.AttributeValue(0, "a19"), "19");
  EXPECT_EQ(scanner.AttributeValue(0, "a20"), "");
}

// A second Load discards every record from the first.
TEST(ScannerTest, LoadResetsTheEarlierText) {
  oxmHTML scanner;
  scanner.Load("<a><b><c> ");
  scanner.Load("<d> ");
  EXPECT_EQ(scanner.TagCount(), 1);
  EXPECT_EQ(scanner.TagName(0), "d");
}

// Scanning stops at kMaxTags records and keeps the earliest ones: the last stored tag carries n =
// kMaxTags - 1.
TEST(ScannerTest, StopsAtTheTagLimit) {
  std::string text;
  for (int i = 0; i < kMaxTags + 100; ++i) text += "<i n=" + std::to_string(i) + ">";
  oxmHTML scanner;
  scanner.Load(text + " ");
  ASSERT_EQ(scanner.TagCount(), kMaxTags);
  EXPECT_EQ(scanner.AttributeValue(kMaxTags - 1, "n"), std::to_string(kMaxTags - 1));
  EXPECT_EQ(scanner.FindTag("i"), 0);
}

// Matched end tags produce no record, so kMaxTags pairs still fit within the limit.
TEST(ScannerTest, MatchedEndTagsDoNotCountAgainstTheLimit) {
  std::string text;
  for (int i = 0; i < kMaxTags; ++i) text += "<b></b>";
  oxmHTML scanner;
  scanner.Load(text + " ");
  EXPECT_EQ(scanner.TagCount(), kMaxTags);
}

struct HostileCase {
  const char* name;
  std::string text;
};

class HostileScanTest : public ::testing::TestWithParam<HostileCase> {};

// Passes if nothing fails. It also checks that each descendant index of a form is greater than the
// form's own index.
TEST_P(HostileScanTest, NeverFails) {
  oxmHTML scanner;
  scanner.Load(GetParam().text);
  for (int i = 0; i < scanner.TagCount(); ++i) {
    scanner.AttributeValue(i, "name");
    EXPECT_LE(scanner.Tag(i)->attributes.size(), static_cast<std::size_t>(kMaxAttributes));
  }
  int form = scanner.FindTag("form");
  if (form >= 0) {
    for (int t = scanner.FirstChild(form); t != -1; t = scanner.NextDescendant(form, t)) {
      ASSERT_GT(t, form);
    }
  }
  std::string value;
  FindFieldAttribute(GetParam().text, "price", "value", value);
}

INSTANTIATE_TEST_SUITE_P(
    Scanner, HostileScanTest,
    ::testing::Values(HostileCase{"Empty", ""}, HostileCase{"OneChar", "<"},
                      HostileCase{"UnterminatedTag", "<form name=\"x"},
                      HostileCase{"UnterminatedQuote", "<form><input value='abc></form> "},
                      HostileCase{"UnterminatedComment", "<form><!-- <input name=price> "},
                      HostileCase{"Nuls", std::string("<form\0<input name=\0price>\0</form> ", 34)},
                      HostileCase{"HugeValue", "<form><input name=price value=\"" +
                                                   std::string(300000, 'x') + "\"></form> "},
                      HostileCase{"OnlyEquals", std::string(1000, '=')},
                      HostileCase{"ManyOpens", std::string(20000, '<') + " "},
                      HostileCase{"ManyEnds", std::string(20000, '>')},
                      HostileCase{"DeepNesting", [] {
                                    // Builds 6000 nested forms followed by 6000 end tags.
                                    std::string s;
                                    for (int i = 0; i < 6000; ++i) s += "<form>";
                                    for (int i = 0; i < 6000; ++i) s += "</form>";
                                    return s + " ";
                                  }()}),
    [](const auto& info) { return std::string(info.param.name); });

// Removes every character found in the set; an empty set returns the text unchanged.
TEST(TextHelpersTest, StripCharacters) {
  EXPECT_EQ(StripCharacters("additem12", "0123456789"), "additem");
  EXPECT_EQ(StripCharacters("$12.50", "$"), "12.50");
  EXPECT_EQ(StripCharacters("", "$"), "");
  EXPECT_EQ(StripCharacters("abc", ""), "abc");
}

// Matching ignores letter case and runs left to right without overlap. Replaced text is not
// scanned again, so "aaaa" becomes "aa". An empty pattern leaves the text as it is.
TEST(TextHelpersTest, ReplaceAllIgnoreCase) {
  EXPECT_EQ(ReplaceAllIgnoreCase("a<ZovPur>b<zovpur>c", "<zovpur>", ""), "abc");
  EXPECT_EQ(ReplaceAllIgnoreCase("aaaa", "aa", "a"), "aa");  // no overlap, no rescan
  EXPECT_EQ(ReplaceAllIgnoreCase("x|y", "|", ":"), "x:y");
  EXPECT_EQ(ReplaceAllIgnoreCase("abc", "", "z"), "abc");
  EXPECT_EQ(ReplaceAllIgnoreCase("abc", "d", "z"), "abc");
}

// The field is found when its name differs from the key only by trailing digits and letter case
// ("additem3", "Price2"). If the field exists but lacks the attribute, the result is true with an
// empty value. If no field matches, the result is false and value is cleared.
TEST(TextHelpersTest, FindFieldAttribute) {
  std::string value;
  EXPECT_TRUE(FindFieldAttribute("<INPUT TYPE=submit NAME=additem3 VALUE='Add to Cart'>",
                                 "additem", "value", value));
  EXPECT_EQ(value, "Add to Cart");
  EXPECT_TRUE(FindFieldAttribute("<input name=\"Price2\" value=\"$3\">", "price", "src", value));
  EXPECT_EQ(value, "");
  value = "stale";
  EXPECT_FALSE(FindFieldAttribute("<input name=\"sku\">", "price", "value", value));
  EXPECT_EQ(value, "");
}

}  // namespace
}  // namespace quillcart
