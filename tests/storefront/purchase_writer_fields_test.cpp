// The writer edits the fields the reader reads, and nothing else: designer
// markup that merely mentions a field's name, button names with digits,
// labels that look like end tags and forms written by other editors.

#include <gtest/gtest.h>

#include <string>

#include "services/endpoints.h"
#include "services/text_ops.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_reader.h"
#include "storefront/purchase_writer.h"
#include "storefront/tag_editing.h"
#include "tests/storefront/button_fixture.h"

namespace quillcart {
namespace {

using testing::BlueMug;
using testing::Hidden;

using WriterFieldLookupTest = testing::ButtonTest;

// Counts overlapping hits too, since each search restarts one character past the last hit.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Writes the model into html, reads that html back into read, and returns a copy of the written
// html.
std::string ReadWritten(const PurchaseButton& written_from, std::string& html, PurchaseButton& read) {
  WritePurchaseButton(written_from, html);
  ReadPurchaseButton(read, html);
  return html;
}

// The span mentions "price" only as a class, so it must stay as it is while the hidden price field
// changes to $9.
TEST_F(WriterFieldLookupTest, DesignerMarkupNamingAFieldIsLeftAlone) {
  const std::string span = "<span class=\"price\">Only $12.50!</span>";
  std::string html = "<form method=\"POST\" action=\"x\">" + span + Hidden("price", "$12.5") +
                     Hidden("sku", "B1") + "</form>";
  PurchaseButton b = BlueMug();
  b.price = 9;
  WritePurchaseButton(b, html);
  EXPECT_NE(html.find(span), std::string::npos) << html;
  EXPECT_NE(html.find(Hidden("price", "$9")), std::string::npos) << html;
}

// A group named Quantity must not be mistaken for the discount field: turning the discount on and
// then off changes only that field, and the one option stays.
TEST_F(WriterFieldLookupTest, OptionGroupNamedQuantityKeepsTheDiscountField) {
  PurchaseButton b = BlueMug();
  b.AddOption("Quantity", "Dozen", 0);
  std::string html = SkeletonForm("1234");
  // The page thus holds the Quantity list before the discount field is first written.
  WritePurchaseButton(b, html);  // the group's list is in the page first
  b.quantity_discount = true;
  b.quantity_discounts = "10-4.50;";
  PurchaseButton read;
  ReadWritten(b, html, read);
  EXPECT_TRUE(read.quantity_discount) << html;
  EXPECT_EQ(read.quantity_discounts, "10-4.50;");
  ASSERT_EQ(read.option_count, 1);
  EXPECT_EQ(read.options[0].group, "Quantity");
  b.quantity_discount = false;
  ReadWritten(b, html, read);
  EXPECT_FALSE(read.quantity_discount) << html;
  EXPECT_EQ(read.option_count, 1) << html;
}

// Reading and writing again must edit the existing additem3 and Price2 inputs in place: one
// additem, one price field, still named Price2, now holding $3.
TEST_F(WriterFieldLookupTest, ButtonNamesWithDigitsAreEditedNotDoubled) {
  std::string html = "<form method=\"POST\" action=\"x\"><input type=\"submit\" name=\"additem3\" "
                     "value=\"Buy\">" + Hidden("Price2", "$1") + "</form>";
  PurchaseButton read;
  ReadPurchaseButton(read, html);
  read.sku = "B1";
  read.description = "Blue mug";
  read.price = 3;
  WritePurchaseButton(read, html);
  EXPECT_EQ(Count(html, "additem"), 1u) << html;
  // Folding case counts price fields whatever case their names are in.
  EXPECT_EQ(Count(FoldCase(html), "name=\"price"), 1u) << html;
  EXPECT_NE(html.find("name=\"Price2\" value=\"$3\""), std::string::npos) << html;
}

TEST_F(WriterFieldLookupTest, ViewCartButtonNameWithDigitsIsEditedNotDoubled) {
  // The same lookup serves the view-cart button's OPENSHOPCART field.
  std::string html = "<form method=\"POST\" action=\"x\"><input type=\"submit\" name=\"OPENSHOPCART3\" "
                     "value=\"Cart\"></form>";
  // "openshopcart" finds the OPENSHOPCART3 input and replaces only its value.
  SetTagValue(html, "openshopcart", "View");
  EXPECT_EQ(html, "<form method=\"POST\" action=\"x\"><input type=\"submit\" name=\"OPENSHOPCART3\" "
                  "value=\"View\"></form>");
}

// The letters "/Table" inside the label must not be read as an end tag: a second write gives the
// same page, with exactly one "</table>".
TEST_F(WriterFieldLookupTest, LabelWithTableLettersLeavesNoDebris) {
  PurchaseButton b = BlueMug();
  b.AddOption("Measure", "Salt/Tablespoon", 0);
  b.AddOption("Measure", "Cup", 1);
  std::string once = SkeletonForm("1234");
  WritePurchaseButton(b, once);
  std::string twice = once;
  WritePurchaseButton(b, twice);
  EXPECT_EQ(twice, once);
  EXPECT_EQ(Count(FoldCase(once), "</table>"), 1u) << once;
}

// The form tag gets the default endpoint as its action; a GET method and an old action are
// replaced, while a POST method in any case and other attributes stay.
TEST_F(WriterFieldLookupTest, FormAttributesGoOnTheFormTag) {
  struct Case {
    const char* form_tag;
    const char* expected;
  };
  const std::string action = DefaultOrderEndpoint();
  const Case cases[] = {
      {"<form>", "<form method=\"POST\" action=\"@\">"},
      {"<form method=\"get\" action=\"old\">", "<form method=\"POST\" action=\"@\">"},
      {"<FORM METHOD=post class=\"buy\">", "<FORM METHOD=post class=\"buy\" action=\"@\">"},
  };
  for (const Case& c : cases) {
    std::string html = std::string(c.form_tag) + "<p>Buy now</p></form>";
    WritePurchaseButton(BlueMug(), html);
    std::string expected = c.expected;
    // The "@" placeholder stands for the endpoint in each expected tag.
    expected.replace(expected.find('@'), 1, action);
    EXPECT_EQ(html.substr(0, expected.size()), expected) << html;
    // The form's method must not be turned into a field named post.
    EXPECT_EQ(html.find("name=\"post\""), std::string::npos) << html;
  }
}

// An unnamed first group still becomes a select with an empty rname and a blank label cell, and
// its options read back in order with an empty group.
TEST_F(WriterFieldLookupTest, UnnamedFirstGroupIsAWorkingList) {
  PurchaseButton b = BlueMug();
  b.AddOption("", "Plain", 0);
  b.AddOption("", "Gift wrap", 2);
  b.AddOption("Size", "Large", 1);
  std::string html = SkeletonForm("1234");
  PurchaseButton read;
  ReadWritten(b, html, read);
  // Option values are written as adjustment;label;n, here "0;Plain;1".
  EXPECT_NE(html.find("<tr>\r\n<td> &nbsp; </td>\r\n<td><select size=\"1\" name=\"zov_prodoptions0\" "
                      "rname=\"\">\r\n<option value=\"0;Plain;1\">Plain</option>"),
            std::string::npos)
      << html;
  // Every select is closed.
  EXPECT_EQ(Count(html, "<select"), Count(html, "</select>"));
  ASSERT_EQ(read.option_count, 3);
  EXPECT_EQ(read.options[1].label, "Gift wrap");
  EXPECT_EQ(read.options[1].group, "");
  EXPECT_EQ(read.options[2].group, "Size");
}

// An image button takes the description as its alt text.
TEST_F(WriterFieldLookupTest, ImageButtonsCarryAnAltText) {
  PurchaseButton b = BlueMug();
  b.image_button = true;
  b.caption = "http://example.com/buy.gif";
  std::string html = SkeletonForm("1234");
  WritePurchaseButton(b, html);
  EXPECT_NE(html.find("alt=\"Blue mug\""), std::string::npos) << html;
  // With the description empty, PurchaseImageAlt falls back to "Add to Shopping Cart".
  b.description.clear();
  EXPECT_EQ(PurchaseImageAlt(b), "Add to Shopping Cart");
}

}  // namespace
}  // namespace quillcart
