/*
 * Tests BuildPurchaseButton, which builds or edits purchase-button HTML from name/value entries.
 * For a new button it must match, byte for byte, what the dialog path writes. Editing must keep
 * designer markup and the fields not named. A bad entry must give no HTML and a problem starting
 * with the field's name. When protection is set, fields must be enciphered. FindPurchaseField
 * resolves the numbered names of list fields.
 */
#include "storefront/purchase_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "storefront/button_survey.h"
#include "tests/storefront/button_fixture.h"

namespace quillcart {
namespace {

using testing::ButtonTest;

// What the dialog does on OK for a new button: its boxes filled from the
// skeleton, the merchant's typing, then the read-back and the writer.
std::string DialogButton(const std::function<void(PurchaseFormValues&)>& typing) {
  // Both EXPECT checks report without stopping, so a form they refuse is still written and
  // compared, and the failure shows in both places.
  std::string html = SkeletonForm(CurrentAccountNumber());
  PurchaseButton button(html, "");
  PurchaseFormValues values = FormValuesFromButton(button);
  typing(values);
  EXPECT_EQ(CheckPurchaseForm(values).message, "");
  EXPECT_EQ(ReadBackFormValues(values, button), "");
  WritePurchaseButton(button, html);
  return html;
}

struct SameAsDialogCase {
  const char* name;
  std::vector<PurchaseFieldEntry> entries;
  std::function<void(PurchaseFormValues&)> typing;
};

class PurchaseFieldsTest : public ButtonTest {};

TEST_F(PurchaseFieldsTest, NewButtonIsByteForByteTheDialogs) {
  // Each case states one button twice: as command-line entries and as the dialog's typed values.
  const std::vector<SameAsDialogCase> cases = {
      {"plain",
       {{"sku", "B1"}, {"description", "Blue mug"}, {"price", "12.5"}, {"weight", "1"}},
       [](PurchaseFormValues& v) {
         v.sku = "B1";
         v.description = "Blue mug";
         // The entry "12.5" is expected to come out as the dialog's "12.50".
         v.price = "12.50";
         v.weight = "1";
       }},
      {"options, breaks and switches",
       {{"sku", "T2"},
        {"description", "Tee"},
        {"price", "$ 9"},
        {"option", "Size:Small"},
        {"option", "Size:Large:+2.5"},
        {"option", "Colour:Red:-1"},
        {"break", "10:8.50"},
        {"break", "25:8"},
        {"free-shipping", ""},
        {"taxable", "no"},
        {"option-style", "radio"},
        {"quantity-box", "yes"}},
       [](PurchaseFormValues& v) {
         v.sku = "T2";
         v.description = "Tee";
         v.price = "9.00";
         v.options_enabled = true;
         // "Size:Small" starts a "<Size>" group row with "Small~0"; "+2.5" becomes "Large~2.5",
         // and "Colour:Red:-1" starts a new group with "Red~-1".
         v.option_rows = {"<Size>", "Small~0", "Large~2.5", "<Colour>", "Red~-1"};
         v.quantity_discount = true;
         // Each "QUANTITY:PRICE" break becomes a QUANTITY~PRICE row.
         v.quantity_rows = {"10~8.50", "25~8"};
         v.free_shipping = true;
         // taxable "no" matches a ticked non-taxable box.
         v.non_taxable = true;
         v.radio_options = true;
         v.quantity_input = true;
       }},
      {"image button, lock and message",
       {{"sku", "P3"},
        {"description", "Poster"},
        {"price", "4"},
        {"image", "http://example.com/buy.gif"},
        {"quantity-lock", "2"},
        {"message", "Your name"},
        {"message-cols", "30"},
        {"message-rows", "2"},
        {"continue", "http://shop.example/more"}},
       [](PurchaseFormValues& v) {
         v.sku = "P3";
         v.description = "Poster";
         v.price = "4.00";
         v.image_button = true;
         // An image entry with an http address matches a picture from the web.
         v.from_web = true;
         v.image_path = "http://example.com/buy.gif";
         v.quantity_lock = true;
         v.fixed_quantity = "2";
         v.personal_message = true;
         v.message_caption = "Your name";
         v.message_width = "30";
         v.message_height = "2";
         v.continue_on = true;
         v.continue_url = "http://shop.example/more";
       }},
  };
  for (const SameAsDialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty first argument means a new button; "1234" is the account passed.
    PurchaseBuild build = BuildPurchaseButton("", "1234", "", c.entries);
    ASSERT_EQ(build.problem, "");
    EXPECT_EQ(build.html, DialogButton(c.typing));
  }
}

TEST_F(PurchaseFieldsTest, EditingKeepsTheDesignersMarkupAndTheOtherFields) {
  PurchaseBuild first = BuildPurchaseButton(
      "", "1234", "", {{"sku", "B1"}, {"description", "Blue mug"}, {"price", "12.5"}, {"option", "Size:S"}});
  ASSERT_EQ(first.problem, "");
  std::string designed = first.html;
  // The paragraph is inserted before the submit input, as a designer would.
  designed.insert(designed.find("<input type=\"submit\""), "<p class=\"promo\">Only today!</p>");

  // Only price is named, so sku, description and the option must survive from the edited HTML.
  PurchaseBuild edited = BuildPurchaseButton(designed, "1234", "", {{"price", "11"}});
  ASSERT_EQ(edited.problem, "");
  EXPECT_NE(edited.html.find("<p class=\"promo\">Only today!</p>"), std::string::npos);
  PurchaseButton read(edited.html, "");
  // The entry "11" is read back as the number 11.
  EXPECT_EQ(read.price, 11);
  EXPECT_EQ(read.sku, "B1");
  EXPECT_EQ(read.option_count, 1) << "options not named on the command line stay";

  PurchaseBuild new_options = BuildPurchaseButton(edited.html, "1234", "", {{"option", "Colour:Red"}});
  PurchaseButton reread(new_options.html, "");
  ASSERT_EQ(reread.option_count, 1) << "naming options replaces the list";
  EXPECT_EQ(reread.options[0].group, "Colour");
}

struct RefusalCase {
  const char* name;
  std::vector<PurchaseFieldEntry> entries;
  const char* problem_start;
};

TEST_F(PurchaseFieldsTest, RefusalsNameTheField) {
  const std::vector<PurchaseFieldEntry> base = {{"sku", "B1"}, {"description", "Mug"}, {"price", "1"}};
  // The entries are appended to a valid base, so a later sku or description replaces the base one:
  // sku "" after "B1" is refused. Only the start of the problem is checked, which for image and
  // continue is just the field name.
  const std::vector<RefusalCase> cases = {
      {"price not a number", {{"price", "abc"}}, "price: \"abc\" is not a price"},
      {"weight not a number", {{"weight", "1kg"}}, "weight: \"1kg\" is not a number"},
      {"quote in the description", {{"description", "12\" pizza"}}, "description: a double quote"},
      {"quote in the caption", {{"caption", "Buy \"now\""}}, "caption: a double quote"},
      {"option without a label", {{"option", "Size"}}, "option: \"Size\" is not GROUP:LABEL"},
      {"option label with markup", {{"option", "Size:<b>"}}, "option: \"Size:<b>\" holds a character"},
      {"option group with a quote", {{"option", "12\" size:S"}}, "option: \"12\" size:S\" holds a character"},
      {"option label with a semicolon", {{"option", "Size:S;M"}}, "option: An Option Label may not hold"},
      {"break without a price", {{"break", "10"}}, "break: \"10\" is not QUANTITY:PRICE"},
      {"switch that is neither", {{"taxable", "maybe"}}, "taxable: \"maybe\" is not yes or no"},
      {"unknown field", {{"colour", "red"}}, "there is no field named \"colour\""},
      {"empty product identifier", {{"sku", ""}}, "sku: You must enter a Product Identifier"},
      {"image from the web without an address", {{"image", "http:/x.gif"}}, "image: "},
      {"continue link not an address", {{"continue", "shop.example"}}, "continue: "},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PurchaseFieldEntry> entries = base;
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    PurchaseBuild build = BuildPurchaseButton("", "1234", "", entries);
    EXPECT_EQ(build.html, "");
    // rfind with position 0 succeeds only for a match at the start, so this is a starts-with
    // check.
    EXPECT_EQ(build.problem.rfind(c.problem_start, 0), 0u) << build.problem;
  }
}

TEST_F(PurchaseFieldsTest, ProtectedFieldsAreEncipheredWhenTheAccountAsks) {
  ProtectWith("secret key");
  PurchaseBuild build = BuildPurchaseButton("", "1234", "", {{"sku", "B1"}, {"description", "Mug"}, {"price", "2"}});
  ASSERT_EQ(build.problem, "");
  // With protection on, the sku no longer appears as a plain value.
  EXPECT_EQ(build.html.find("value=\"B1\""), std::string::npos);
  std::vector<SurveyedButton> survey = SurveyStoreButtons(build.html, "secret key", "1234", "", "");
  ASSERT_EQ(survey.size(), 1u);
  // Surveying with the same key and account finds one button whose protection matches.
  EXPECT_EQ(survey[0].protection, ProtectionVerdict::kMatch);
}

TEST(PurchaseFieldNames, ListFieldsAnswerToNumberedNames) {
  // A list field answers to its name plus a number, in any letter case; "sku2" and "optionx"
  // resolve to nothing.
  ASSERT_NE(FindPurchaseField("OPTION2"), nullptr);
  EXPECT_STREQ(FindPurchaseField("OPTION2")->name, "option");
  EXPECT_STREQ(FindPurchaseField("break10")->name, "break");
  EXPECT_EQ(FindPurchaseField("sku2"), nullptr) << "only list fields repeat";
  EXPECT_EQ(FindPurchaseField("optionx"), nullptr);
}

}  // namespace
}  // namespace quillcart
