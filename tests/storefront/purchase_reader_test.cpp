/*
 * Tests reading purchase buttons from page markup: the PurchaseButton(html, location) constructor
 * and ReadPurchaseButton parse a form's inputs and option lists into the model, and
 * WritePurchaseButton's markup must read back to the model it was written from, plain or protected
 * with a key. Other tests pin the reader's edges: no form, enciphered values without a key, inputs
 * inside comments, field names in other case or with digits, numbers that are no numbers, option
 * lists and their limit. The last tests call the C-string lookups FindHTMLValue and
 * FindHTMLButton. The ButtonTest fixture supplies SkeletonForm, ProtectWith and the prompts_
 * recorder used to expect messages.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/number_formats.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_reader.h"
#include "storefront/purchase_writer.h"
#include "tests/storefront/button_fixture.h"
#include "zovcust.h"

namespace quillcart {
namespace {

using testing::ButtonTest;
using testing::BlueMug;
using testing::Hidden;

// Compares every model field except page_location; option_style is compared only when there are
// options.
void ExpectSameModel(const PurchaseButton& a, const PurchaseButton& b) {
  EXPECT_EQ(a.sku, b.sku);
  EXPECT_EQ(a.description, b.description);
  EXPECT_EQ(a.quantity_discounts, b.quantity_discounts);
  EXPECT_EQ(a.caption, b.caption);
  EXPECT_EQ(a.checkout_target, b.checkout_target);
  EXPECT_EQ(a.personal_message, b.personal_message);
  EXPECT_EQ(a.continue_shopping, b.continue_shopping);
  EXPECT_EQ(a.price, b.price);
  EXPECT_EQ(a.weight, b.weight);
  EXPECT_EQ(a.quantity_lock, b.quantity_lock);
  EXPECT_EQ(a.image_width, b.image_width);
  EXPECT_EQ(a.image_height, b.image_height);
  EXPECT_EQ(a.message_columns, b.message_columns);
  EXPECT_EQ(a.message_rows, b.message_rows);
  EXPECT_EQ(a.taxable, b.taxable);
  EXPECT_EQ(a.free_shipping, b.free_shipping);
  EXPECT_EQ(a.no_shopping_cart, b.no_shopping_cart);
  EXPECT_EQ(a.image_button, b.image_button);
  EXPECT_EQ(a.quantity_box, b.quantity_box);
  EXPECT_EQ(a.no_minimums, b.no_minimums);
  EXPECT_EQ(a.whole_quantities_only, b.whole_quantities_only);
  EXPECT_EQ(a.quantity_discount, b.quantity_discount);
  // ASSERT returns from this helper only, so the option loop never indexes arrays whose counts
  // differ.
  ASSERT_EQ(a.option_count, b.option_count);
  if (a.option_count > 0) {
    EXPECT_EQ(a.option_style, b.option_style);
  }
  for (int i = 0; i < a.option_count; ++i) {
    EXPECT_EQ(a.options[i].group, b.options[i].group) << i;
    EXPECT_EQ(a.options[i].label, b.options[i].label) << i;
    EXPECT_EQ(a.options[i].adjustment, b.options[i].adjustment) << i;
  }
}

// protect sets a key before writing; fill changes the BlueMug model that is written.
struct RoundTripCase {
  const char* name;
  bool protect;
  std::function<void(PurchaseButton&)> fill;
};

class PurchaseRoundTripTest : public ButtonTest,
                              public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(PurchaseRoundTripTest, ReadingTheWrittenButtonGivesTheModel) {
  // The key must be set before WritePurchaseButton so the written fields are protected and read
  // back with the same key.
  if (GetParam().protect) ProtectWith("k3y");
  PurchaseButton written = BlueMug();
  GetParam().fill(written);
  std::string html = SkeletonForm("1234");
  WritePurchaseButton(written, html);

  // The location given to the constructor is kept as page_location.
  PurchaseButton read(html, "http://host/page.htm");
  EXPECT_EQ(read.page_location, "http://host/page.htm");
  ExpectSameModel(read, written);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PurchaseRoundTripTest,
    ::testing::Values(
        RoundTripCase{"PlainFormButton", false, [](PurchaseButton&) {}},
        RoundTripCase{"ImageButton", false,
                      [](PurchaseButton& b) {
                        b.image_button = true;
                        b.caption = "http://img.example/buy.gif";
                        b.image_width = 88;
                        b.image_height = 31;
                      }},
        RoundTripCase{"EveryField", false,
                      [](PurchaseButton& b) {
                        // Doubles are compared exactly, so 0.1 and 1e-6 must survive being written
                        // as text and read back.
                        b.price = 0.1;
                        b.weight = 1e-6;
                        b.quantity_lock = 0;
                        b.taxable = false;
                        b.free_shipping = true;
                        b.no_shopping_cart = true;
                        b.quantity_box = true;
                        b.no_minimums = true;
                        b.whole_quantities_only = true;
                        b.quantity_discount = true;
                        b.quantity_discounts = "10-4.5;25-4;";
                        b.checkout_target = "parent";
                        b.personal_message = "Your name";
                        b.message_columns = 40;
                        b.message_rows = 4;
                        b.continue_shopping = "http://shop.example/more";
                      }},
        RoundTripCase{"DropDownOptions", false,
                      [](PurchaseButton& b) {
                        b.AddOption("Size", "S", 0);
                        b.AddOption("Size", "L", 2.5);
                        // A negative adjustment must keep its sign through the round trip.
                        b.AddOption("Colour", "Red", -1);
                        b.AddOption("Lid", "Yes", 0.75);
                      }},
        RoundTripCase{"RadioOptions", false,
                      [](PurchaseButton& b) {
                        b.option_style = kOptionRadio;
                        b.AddOption("Size", "S", 0);
                        b.AddOption("Colour", "Red", 1);
                        // Radio options with two groups, one adjustment below zero.
                        b.AddOption("Colour", "Blue", -0.5);
                      }},
        RoundTripCase{"ProtectedWithOptions", true,
                      [](PurchaseButton& b) {
                        b.sku = "A1";
                        b.quantity_lock = 3;
                        b.quantity_discount = true;
                        b.quantity_discounts = "5-10;";
                        b.AddOption("Size", "S", 0);
                        b.AddOption("Size", "M", 1);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

using PurchaseReaderTest = ButtonTest;

// Only the targets "new" and "parent" are written, so "top" reads back empty.
TEST_F(PurchaseReaderTest, WhatTheRoundTripDoesNotKeep) {
  PurchaseButton written;
  written.caption = "Buy";
  written.checkout_target = "top";     // only "new" and "parent" are written
  std::string html = SkeletonForm("1234");
  WritePurchaseButton(written, html);
  PurchaseButton read(html, "");
  EXPECT_EQ(read.checkout_target, "");
}

// Wraps markup in a POST form for the reader.
std::string Form(const std::string& inside) { return "<form method=\"POST\">" + inside + "</form>"; }

// The empty skeleton reads to a default model, with the location kept.
TEST_F(PurchaseReaderTest, SkeletonGivesDefaultsWithoutAMessage) {
  PurchaseButton b(SkeletonForm("1234"), "c:\\");
  ExpectSameModel(b, PurchaseButton());
  EXPECT_EQ(b.page_location, "c:\\");
}

// A record read again forgets the button it held, every field of it.
TEST_F(PurchaseReaderTest, ReadingAgainForgetsTheButtonBefore) {
  PurchaseButton b = BlueMug();
  b.quantity_discounts = "10-4.50;";
  b.checkout_target = "new";
  b.personal_message = "Name";
  b.continue_shopping = "http://shop.example/";
  b.page_location = "c:\\shop.htm";
  b.quantity_lock = 3;
  b.image_width = 20;
  b.image_height = 10;
  b.message_columns = 30;
  b.message_rows = 2;
  b.taxable = false;
  b.free_shipping = b.no_shopping_cart = b.image_button = b.quantity_box = true;
  b.no_minimums = b.whole_quantities_only = b.quantity_discount = true;
  b.AddOption("Size", "Small", 0);
  b.AddOption("Size", "Large", 2);
  // A slot past option_count is filled too, so the loop below shows that reading clears every
  // slot, not just the counted ones.
  b.options[7] = {"Stray", "beyond the count", 1};
  b.option_style = kOptionRadio;

  // Reading into an existing button resets every model field before parsing.
  ReadPurchaseButton(b, SkeletonForm("1234"));
  ExpectSameModel(b, PurchaseButton());
  EXPECT_EQ(b.option_style, kOptionDropDown);
  for (const PurchaseOption& option : b.options) {
    EXPECT_TRUE(option.group.empty() && option.label.empty() && option.adjustment == 0) << option.group;
  }
  // Only page_location survives a new read.
  EXPECT_EQ(b.page_location, "c:\\shop.htm") << "the page location stays";
}

// Markup without a form shows "Didn't find Form" under the caption "Testing" and reads nothing,
// not even the hidden sku.
TEST_F(PurchaseReaderTest, NoFormShowsAMessageAndKeepsDefaults) {
  prompts_.ExpectMessage("Didn't find Form");
  PurchaseButton b(Hidden("sku", "X"), "");
  EXPECT_EQ(prompts_.shown().at(0).caption, "Testing");
  EXPECT_EQ(b.sku, "");
}

// Values marked as enciphered, with a zovkey field and no key set, give the "Error" prompt and
// leave the fields unread.
TEST_F(PurchaseReaderTest, EncipheredButtonWithoutAKeyKeepsDefaults) {
  prompts_.ExpectMessage("This button is encrypted and we do not have the encryption key.");
  PurchaseButton b(Form(Hidden("sku", "~abc") + Hidden("zovkey", "~x")), "");
  EXPECT_EQ(prompts_.shown().at(0).caption, "Error");
  EXPECT_EQ(b.sku, "");
}

// Inputs inside HTML comments are skipped, so only the live price $4.25 is read and no sku is
// found.
TEST_F(PurchaseReaderTest, CommentHoldingAnInputIsIgnored) {
  PurchaseButton b(Form("<!-- <input type=\"hidden\" name=\"price\" value=\"$9\"> -->" +
                        Hidden("price", "$4.25") +
                        "<!-- <input type=\"hidden\" name=\"sku\" value=\"OLD\"> -->"),
                   "");
  EXPECT_EQ(b.price, 4.25);
  EXPECT_EQ(b.sku, "");
}

// Names are matched without regard to case or digits, so Price2 is the price, and unquoted
// attributes are read; the values "No" and "YES" are compared as written and change nothing.
TEST_F(PurchaseReaderTest, FieldNamesIgnoreDigitsAndCase) {
  PurchaseButton b(Form("<INPUT TYPE=hidden NAME=Price2 VALUE=\"$7\">" + Hidden("TAXABLE", "No") +
                        Hidden("ship_free", "YES")),
                   "");
  EXPECT_EQ(b.price, 7);
  EXPECT_TRUE(b.taxable);          // only "no" turns it off
  EXPECT_FALSE(b.free_shipping);   // only "yes" turns it on
}

// A "$" followed by no number, an empty value and a letter all read as 0.
TEST_F(PurchaseReaderTest, NumbersThatAreNotNumbersReadAsZero) {
  PurchaseButton b(Form(Hidden("price", "$abc") + Hidden("weight", "") + Hidden("quantity_lock", "x")),
                   "");
  EXPECT_EQ(b.price, 0);
  EXPECT_EQ(b.weight, 0);
  EXPECT_EQ(b.quantity_lock, 0);
}

// Each option value is split on ";": field 0 is the adjustment, "+1" reading as 1, and field 1 the
// label, so the shown text "Small" is ignored; the group comes from rname.
TEST_F(PurchaseReaderTest, SelectOptionsTakeLabelAndAdjustmentFromTheValue) {
  PurchaseButton b(Form("<table><tr><td>Shown size</td><td><select name=\"zov_prodoptions0\" "
                        "rname=\"Size\"><option value=\"0;S;1\">Small</option>"
                        "<option value=\"+1;M;2\">Medium</option><option value=\"+2.5;L;3\">Large"
                        "</option></select></td></tr></table>"),
                   "");
  ASSERT_EQ(b.option_count, 3);
  EXPECT_EQ(b.option_style, kOptionDropDown);
  EXPECT_EQ(b.options[0].label, "S");
  EXPECT_EQ(b.options[1].adjustment, 1);
  EXPECT_EQ(b.options[2].adjustment, 2.5);
  EXPECT_EQ(b.options[2].group, "Size");
}

// Radio inputs are kept in document order, not gathered by name: Colour lands at index 1 between
// the two Size inputs.
TEST_F(PurchaseReaderTest, RadioGroupsInDocumentOrder) {
  PurchaseButton b(Form("<input type=radio name=zov_prodoptions0 rname=Size value=\"0;S;1\">"
                        "<input type=radio name=zov_prodoptions2 rname=Colour value=\"-1;Red;1\">"
                        "<input type=radio name=zov_prodoptions0 rname=Size value=\"+1;L;2\">"),
                   "");
  ASSERT_EQ(b.option_count, 3);
  EXPECT_EQ(b.option_style, kOptionRadio);
  EXPECT_EQ(b.options[1].group, "Colour");
  EXPECT_EQ(b.options[1].adjustment, -1);
  EXPECT_EQ(b.options[2].label, "L");
}

// Of 520 options only the first kMaxOptions are kept, the last being "o499".
TEST_F(PurchaseReaderTest, KeepsAtMostFiveHundredOptions) {
  std::string options;
  for (int i = 0; i < 520; ++i) options += "<option value=\"0;o" + std::to_string(i) + ";1\">";
  PurchaseButton b(Form("<select name=zov_prodoptions0 rname=G>" + options + "</select>"), "");
  EXPECT_EQ(b.option_count, kMaxOptions);
  EXPECT_EQ(b.options[kMaxOptions - 1].label, "o499");
}

// SplitField returns the n-th ";" field counted from 0, or "" when there are fewer fields.
TEST_F(PurchaseReaderTest, SplitField) {
  EXPECT_EQ(SplitField("+2;Large;3", 0), "+2");
  EXPECT_EQ(SplitField("+2;Large;3", 1), "Large");
  EXPECT_EQ(SplitField("2;Large", 1), "Large");
  EXPECT_EQ(SplitField("2;Large", 2), "");
  EXPECT_EQ(SplitField("2", 1), "");
}

// The Dreamweaver lookups.
using HtmlExportsTest = ButtonTest;

// Fills the output with a filler byte and reads it back up to the first NUL, so a lookup that
// writes no terminator returns the filler and fails the comparison.
std::string Call(bool (*lookup)(char*, char*, char*), std::string html, std::string name,
                 bool* found) {
  std::string out(html.size() + 1, '\x7f');
  *found = lookup(html.data(), name.data(), out.data());
  return out.c_str();
}

// With a key set, FindHTMLValue returns the deciphered price with its "$", finds "SKU" despite the
// case, gives the caption for "additem", and returns "" with found false for a name not present.
TEST_F(HtmlExportsTest, FindHTMLValueDeciphersProtectedFieldsOnly) {
  ProtectWith("k3y");
  PurchaseButton b;
  b.caption = "Buy it";
  b.sku = "A1";
  b.price = 12.5;
  std::string html = SkeletonForm("1234");
  WritePurchaseButton(b, html);
  bool found = false;
  EXPECT_EQ(Call(FindHTMLValue, html, "price", &found), "$12.5");
  EXPECT_TRUE(found);
  EXPECT_EQ(Call(FindHTMLValue, html, "SKU", &found), "A1");
  EXPECT_EQ(Call(FindHTMLValue, html, "additem", &found), "Buy it");
  EXPECT_EQ(Call(FindHTMLValue, html, "nothing", &found), "");
  EXPECT_FALSE(found);
}

// The picture path is returned for an image input and the caption for a submit input; a form with
// no button, or a null page, gives false, and in the no-button case the output is left empty.
TEST_F(HtmlExportsTest, FindHTMLButtonShowsCaptionOrPicture) {
  std::string html = Form("<input type=\"IMAGE\" name=\"openshopcart2\" src=\"cart.gif\">");
  std::string out(64, '\0');
  EXPECT_TRUE(FindHTMLButton(html.data(), out.data()));
  EXPECT_STREQ(out.c_str(), "cart.gif");
  html = Form("<input type=\"submit\" name=\"getorders\" value=\"Retrieve Orders\">");
  EXPECT_TRUE(FindHTMLButton(html.data(), out.data()));
  EXPECT_STREQ(out.c_str(), "Retrieve Orders");
  html = Form(Hidden("sku", "x"));
  EXPECT_FALSE(FindHTMLButton(html.data(), out.data()));
  EXPECT_STREQ(out.c_str(), "");
  EXPECT_FALSE(FindHTMLButton(nullptr, out.data()));
}

}  // namespace
}  // namespace quillcart
