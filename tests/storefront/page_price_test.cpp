/*
 * Tests that NearbyPagePrice picks the "$" amount a shopper would read next to a purchase button.
 * Each case surrounds kForm with text before and after it in a page. The form's span comes from
 * find and FormEnd, and the test checks which amount, if any, is returned. A second test reads the
 * numeric value of an amount with a thousands separator and checks that a form with no end tag
 * runs to the page's end.
 */
#include "storefront/page_price.h"

#include <gtest/gtest.h>

#include <string>

namespace quillcart {
namespace {

// Its hidden price is not written with "$", and no case expects it, so only amounts in the page's
// visible text count.
const std::string kForm = "<form action=\"x\"><input type=\"hidden\" name=\"price\" value=\"8.75\"></form>";

// The amount the shopper reads beside a button: the nearest one written
// with "$" in the visible text, never one inside a tag, a comment or another
// button, and never one far away.
TEST(NearbyPagePrice, FindsTheAmountTheShopperReadsBesideTheButton) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    const char* expected;  // null: none
  };
  // In "after, when closer", 100 spaces and a paragraph put the earlier amount farther from the
  // form than the later one. In "too far away", kNearbyTextLength + 10 letters separate the amount
  // from the form.
  const Case cases[] = {
      {"just before", "<p>Morning Fog <b>$8.50</b></p>", "", "$8.50"},
      {"the later of two before", "<p>was $9.00, now $8.50</p>", "", "$8.50"},
      {"after, when closer", "<p>Tea $9.00</p>" + std::string(100, ' ') + "<p>Fog</p>", "<p>$8.50 a tin</p>",
       "$8.50"},
      {"thousands", "<p>Press $1,299.00</p>", "", "$1,299.00"},
      {"a blank after the sign", "<p>only $ 12</p>", "", "$ 12"},
      {"none written", "<p>Morning Fog</p>", "<p>Add it</p>", nullptr},
      {"in an attribute only", "<img alt=\"$8.50\" src=\"fog.jpg\">", "", nullptr},
      {"in a comment only", "<!-- was $8.50 -->", "", nullptr},
      {"too far away", "<p>$8.50</p>" + std::string(kNearbyTextLength + 10, 'x'), "", nullptr},
      {"a dollar sign without digits", "<p>US$ only</p>", "", nullptr},
      {"inside the button before", "<form><p>$1.00</p></form><p>Fog</p>", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = "<html><body>" + c.before + kForm + c.after + "</body></html>";
    const std::size_t begin = page.find(kForm);
    const std::optional<PagePrice> price = NearbyPagePrice(page, begin, FormEnd(page, begin));
    if (!c.expected) {
      // The found text is printed only when the check fails, that is, when a price was wrongly
      // found.
      EXPECT_FALSE(price.has_value()) << price->text;
      continue;
    }
    ASSERT_TRUE(price.has_value());
    EXPECT_EQ(price->text, c.expected);
  }
}

TEST(NearbyPagePrice, ReadsTheValueAndEndsAFormWithoutItsEndTag) {
  const std::string page = "<p>$1,299.5</p>" + kForm;
  const std::optional<PagePrice> price = NearbyPagePrice(page, page.find("<form"), FormEnd(page, page.find("<form")));
  ASSERT_TRUE(price.has_value());
  // "$1,299.5" reads as 1299.5, so the comma is dropped before the number is parsed.
  EXPECT_DOUBLE_EQ(price->value, 1299.5);
  const std::string open = "<p>x</p><form><input name=\"price\">";
  // With no "</form>", the form is taken to run to the end of the text.
  EXPECT_EQ(FormEnd(open, open.find("<form")), open.size());
}

}  // namespace
}  // namespace quillcart
