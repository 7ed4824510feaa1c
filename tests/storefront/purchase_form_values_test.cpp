/*
 * Exercises the purchase dialog's form values: FormValuesFromButton turns a PurchaseButton model
 * into the text and flags of the dialog's boxes, CheckPurchaseForm reports the first problem it
 * finds, and ReadBackFormValues writes the boxes back into a button, returning an error text or
 * "". A problem carries a message, the page and control name to focus, and for grids a row; an
 * empty message means OK may proceed. Most tests start from the BlueMug fixture or the local
 * Passing values, spoil one box and compare the message, page and focus. Because only the first
 * problem is reported, several cases spoil two boxes to pin the order of the checks.
 */
#include "storefront/purchase_form_values.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/storefront/button_fixture.h"
#include "tests/support/scripted_prompts.h"

namespace quillcart {
namespace {

// A field that would end its attribute early (a pasted double quote, or one
// read from another editor's single-quoted value) keeps the dialog open on
// its box, named in the message.
TEST(PurchaseFormValues, FieldsThatWouldBreakTheMarkupStopOk) {
  // Each case holds a function that spoils one box of otherwise valid values, with the message,
  // page and control name the check must report.
  struct Case {
    void (*spoil)(PurchaseFormValues&);
    const char* message;
    PurchasePage page;
    const char* focus;
  };
  const Case cases[] = {
      {[](PurchaseFormValues& v) { v.image_path = "Buy \"now\""; },
       "The Caption or Picture may not hold a double quote (\").", PurchasePage::kDetails, "EImagePath"},
      {[](PurchaseFormValues& v) { v.sku = "a\"b"; },
       "The Product Identifier (SKU) may not hold a double quote (\").", PurchasePage::kDetails, "ESku"},
      {[](PurchaseFormValues& v) { v.description = "12\" pizza"; },
       "The Line Description may not hold a double quote (\").", PurchasePage::kDetails, "EDescription"},
      {[](PurchaseFormValues& v) {
         // The caption is only checked while the personal message is switched on, so the flag is
         // set before the quoted caption.
         v.personal_message = true;
         v.message_caption = "Say \"hi\"";
       },
       "The Personal Message Caption may not hold a double quote (\").", PurchasePage::kPersonalize,
       "EPersonalMessage"},
      {[](PurchaseFormValues& v) {
         v.options_enabled = true;
         // An option grid row in angle brackets starts a group; the other rows are label~price, so
         // "Small;Cheap" is a label holding a semicolon with price 0, and the options grid "gDraw"
         // takes the focus.
         v.option_rows = {"<Size>", "Small;Cheap~0"};
       },
       "An Option Label may not hold a double quote (\") or a \";\".", PurchasePage::kOptions, "gDraw"},
  };
  // A fresh BlueMug for each case keeps one spoiled box per check, so the first problem found is
  // the one the case planted.
  for (const Case& c : cases) {
    PurchaseFormValues v = FormValuesFromButton(testing::BlueMug());
    c.spoil(v);
    PurchaseFormProblem problem = CheckPurchaseForm(v);
    EXPECT_EQ(problem.message, c.message);
    // The message is streamed so that a page or focus mismatch names its case; this loop has no
    // SCOPED_TRACE.
    EXPECT_EQ(problem.page, c.page) << c.message;
    EXPECT_EQ(problem.focus, c.focus) << c.message;
  }
  // A message that is not shown is not checked.
  PurchaseFormValues v = FormValuesFromButton(testing::BlueMug());
  // The personal message stays as BlueMug leaves it, and the check passes, so a quote in a caption
  // that is not shown is not reported.
  v.message_caption = "Say \"hi\"";
  EXPECT_EQ(CheckPurchaseForm(v).message, "");
}

// Numbers the service would refuse or the markup cannot show stop OK on
// their box, with the range in the message; the command line reads the
// same ranges.
TEST(PurchaseFormValues, NumbersOutsideTheirRangeStopOk) {
  // grid_row defaults to 0 for boxes outside a grid; name labels each case through SCOPED_TRACE.
  struct Case {
    const char* name;
    void (*spoil)(PurchaseFormValues&);
    const char* message;
    PurchasePage page;
    const char* focus;
    int grid_row = 0;
  };
  const Case cases[] = {
      {"negative price", [](PurchaseFormValues& v) { v.price = "-5"; },
       "The Product Price must be a number from 0 to 99999999.99", PurchasePage::kDetails, "CPrice"},
      {"price past any order", [](PurchaseFormValues& v) { v.price = "92233720368547758.07"; },
       "The Product Price must be a number from 0 to 99999999.99", PurchasePage::kDetails, "CPrice"},
      {"huge weight", [](PurchaseFormValues& v) { v.weight = "1E20"; },
       "The Weight must be a number from 0 to 9999999", PurchasePage::kDetails, "EWeight"},
      {"huge lock",
       [](PurchaseFormValues& v) {
         v.quantity_lock = true;
         v.fixed_quantity = "1E20";
       },
       "The Fixed Quantity must be a number from 0.001 to 100000", PurchasePage::kQuantityOptions, "EFixedQuantity"},
      {"negative break price",
       [](PurchaseFormValues& v) {
         v.quantity_discount = true;
         // Discount rows are quantity~price and counted from 1, so the bad price in the second row
         // reports grid_row 2 and quotes the typed -1.
         v.quantity_rows = {"2~4", "5~-1"};
       },
       "The discount price -1 must be a number from 0 to 99999999.99", PurchasePage::kQuantityDiscount, "gQty", 2},
      {"break at no quantity",
       [](PurchaseFormValues& v) {
         v.quantity_discount = true;
         // A quantity of 0 in the first row is refused with grid_row 1.
         v.quantity_rows = {"0~4"};
       },
       "The discount quantity 0 must be a whole number of at least 1", PurchasePage::kQuantityDiscount, "gQty", 1},
      {"adjustment past any order",
       [](PurchaseFormValues& v) {
         v.options_enabled = true;
         // The group row "<Size>" counts as row 1 of the options grid, so "Large~1E300" is row 2.
         v.option_rows = {"<Size>", "Large~1E300"};
       },
       "The option price 1E300 must be a number from -99999999.99 to 99999999.99", PurchasePage::kOptions, "gDraw",
       2},
      {"adjustment below nothing",
       [](PurchaseFormValues& v) {
         v.price = "5";
         v.options_enabled = true;
         // Against the price 5, Small's -2 leaves 3, but Tiny's -19.95 gives -14.95, below zero,
         // so row 3 is reported with Tiny named.
         v.option_rows = {"<Size>", "Small~-2", "Tiny~-19.95"};
       },
       "The option Tiny takes the price below 0", PurchasePage::kOptions, "gDraw", 3},
      {"tab in the identifier", [](PurchaseFormValues& v) { v.sku = "MF\t100"; },
       "The Product Identifier cannot hold a control character", PurchasePage::kDetails, "ESku"},
      {"line break in the description", [](PurchaseFormValues& v) { v.description = "Blue\r\nmug"; },
       "The Line Description cannot hold a control character", PurchasePage::kDetails, "EDescription"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PurchaseFormValues v = FormValuesFromButton(testing::BlueMug());
    c.spoil(v);
    PurchaseFormProblem problem = CheckPurchaseForm(v);
    EXPECT_EQ(problem.message, c.message);
    EXPECT_EQ(problem.page, c.page);
    EXPECT_EQ(problem.focus, c.focus);
    EXPECT_EQ(problem.grid_row, c.grid_row);
  }
  // The edges themselves pass.
  PurchaseFormValues v = FormValuesFromButton(testing::BlueMug());
  // Each box sits on its bound: the price at its top, weight 0, the fixed quantity at 100000, and
  // an option of -99999999.99 that brings the price 99999999.99 down to exactly 0, which is not
  // below 0.
  v.price = "99999999.99";
  v.weight = "0";
  v.quantity_lock = true;
  v.fixed_quantity = "100000";
  v.options_enabled = true;
  v.option_rows = {"<Size>", "Small~-99999999.99"};
  EXPECT_EQ(CheckPurchaseForm(v).message, "");
}

// Text is padded to two decimals but never cut, so "12.345" keeps three, and empty text reads as
// 0.00.
TEST(FormatPriceText, GivesTwoDecimalsAtLeast) {
  EXPECT_EQ(FormatPriceText("12"), "12.00");
  EXPECT_EQ(FormatPriceText("12.5"), "12.50");
  EXPECT_EQ(FormatPriceText("12.345"), "12.345");
  EXPECT_EQ(FormatPriceText("7"), "7.00");
  EXPECT_EQ(FormatPriceText(""), "0.00");
}

// A price typed with its "$" is the price; anything else that is not a
// number stays in the box (and stops OK), never silently zero.
TEST(FormatPriceText, AcceptsADollarSignAndKeepsWhatIsNoNumber) {
  // Each pair is typed text and the text shown: one leading "$" and spaces around it are dropped,
  // "$-1.5" still formats (the range check refuses it later), and text that is no number after
  // that, such as "$", "5$" or "$$5", comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"$5", "5.00"},       {" $ 5.25 ", "5.25"}, {"$-1.5", "-1.50"},
      {"3.5 dollars", "3.5 dollars"}, {"$", "$"}, {"5$", "5$"}, {"$$5", "$$5"},
  };
  for (const auto& [typed, shown] : cases) EXPECT_EQ(FormatPriceText(typed), shown) << typed;
}

// A "$" and a space before the price, and a "$" before the fixed quantity, pass the check and read
// back as 4.5 and 2.
TEST(PurchaseFormValues, PriceAndLockThatAreNoNumberStopOk) {
  PurchaseFormValues v = FormValuesFromButton(testing::BlueMug());
  v.price = "$ 4.5";
  v.quantity_lock = true;
  v.fixed_quantity = "$2";
  EXPECT_EQ(CheckPurchaseForm(v).message, "");
  // A default button receives the read-back values.
  PurchaseButton b;
  EXPECT_EQ(ReadBackFormValues(v, b), "");
  EXPECT_EQ(b.price, 4.5);
  EXPECT_EQ(b.quantity_lock, 2);

  // A comma is not taken as a decimal point, so "4,50" is no number.
  v.price = "4,50";
  PurchaseFormProblem problem = CheckPurchaseForm(v);
  EXPECT_EQ(problem.message, "The Product Price must be a number");
  EXPECT_EQ(problem.focus, "CPrice");
  v.price = "4.50";
  // The price is made valid again so that the fixed quantity is the first problem found.
  v.fixed_quantity = "two";
  problem = CheckPurchaseForm(v);
  EXPECT_EQ(problem.message, "The Fixed Quantity must be a number");
  EXPECT_EQ(problem.page, PurchasePage::kQuantityOptions);
  EXPECT_EQ(problem.focus, "EFixedQuantity");
}

// Returns the least values that pass every check: identifier, description, caption and weight set,
// everything else as constructed; its from_web must be on, since a relative image path only passes
// once from_web is turned off.
PurchaseFormValues Passing() {
  PurchaseFormValues v;
  v.sku = "B1";
  v.description = "Blue mug";
  v.image_path = "Add To Shopping Cart";
  v.weight = "1";
  return v;
}

// The name becomes the test name, so it must be unique and a valid identifier.
struct CheckCase {
  const char* name;
  void (*change)(PurchaseFormValues&);
  const char* message;  // empty: passes
  PurchasePage page;
  const char* focus;
};

class PurchaseFormChecks : public ::testing::TestWithParam<CheckCase> {};

// Each case changes the passing values and compares the first problem found.
TEST_P(PurchaseFormChecks, InTheirOrder) {
  const CheckCase& c = GetParam();
  PurchaseFormValues v = Passing();
  c.change(v);
  PurchaseFormProblem problem = CheckPurchaseForm(v);
  EXPECT_EQ(problem.message, c.message);
  // Page and focus are only compared when a problem is expected.
  if (*c.message) {
    EXPECT_EQ(problem.page, c.page);
    EXPECT_EQ(problem.focus, c.focus);
  }
}

// The last argument names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PurchaseFormChecks,
    ::testing::Values(
        CheckCase{"AllFilledPasses", [](PurchaseFormValues&) {}, "", PurchasePage::kDetails, ""},
        CheckCase{"CaptionFirst",
                  [](PurchaseFormValues& v) {
                    // With both caption and identifier empty, the caption is reported, so it is
                    // checked first.
                    v.image_path.clear();
                    v.sku.clear();
                  },
                  "You must enter a Caption or Picture for your Purchase Button", PurchasePage::kDetails,
                  "EImagePath"},
        CheckCase{"SkuBeforeDescription",
                  [](PurchaseFormValues& v) {
                    // The identifier is checked before the description.
                    v.sku.clear();
                    v.description.clear();
                  },
                  "You must enter a Product Identifier", PurchasePage::kDetails, "ESku"},
        CheckCase{"DescriptionBeforeContinueLink",
                  [](PurchaseFormValues& v) {
                    // The continue link has no scheme either, yet the missing description is
                    // reported first.
                    v.description.clear();
                    v.continue_url = "shop.example/more.htm";
                  },
                  "You must enter a Line Description", PurchasePage::kDetails, "EDescription"},
        CheckCase{"ContinueLinkBeforeImage",
                  [](PurchaseFormValues& v) {
                    // Both the continue link and the image path lack a scheme; the link is
                    // reported, on the Personalize page.
                    v.continue_url = "shop.example/more.htm";
                    v.image_button = true;
                    v.image_path = "images/a.gif";
                  },
                  "The Continue Shopping link must be a fully qualified URL starting with http://",
                  PurchasePage::kPersonalize, "EContinueShopping"},
        CheckCase{"ContinueLinkInCapitals", [](PurchaseFormValues& v) { v.continue_url = "HTTPS://shop.example/"; },
                  "", PurchasePage::kDetails, ""},
        CheckCase{"WebImageNeedsScheme",
                  [](PurchaseFormValues& v) {
                    // With from_web left on in the passing values, an image path without a scheme
                    // is refused.
                    v.image_button = true;
                    v.image_path = "images/a.gif";
                  },
                  "The Image Path must be a fully qualified URL starting with http://", PurchasePage::kDetails,
                  "EImagePath"},
        CheckCase{"WebImageWithScheme",
                  [](PurchaseFormValues& v) {
                    v.image_button = true;
                    v.image_path = "http://img.example/a.gif";
                  },
                  "", PurchasePage::kDetails, ""},
        CheckCase{"RelativeImageTakenAsTyped",
                  [](PurchaseFormValues& v) {
                    // With from_web off, a relative image path is taken as typed.
                    v.image_button = true;
                    v.from_web = false;
                    v.image_path = "images/a.gif";
                  },
                  "", PurchasePage::kDetails, ""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// FormValuesFromButton shows each model field as dialog text.
TEST(PurchaseFormValues, FillShowsTheModel) {
  PurchaseButton b;
  b.page_location = "file:///C|/My Webs/index.htm";
  // The price is shown as it is held, "12.5", without padding to two decimals.
  b.price = 12.5;
  b.weight = 0;
  b.image_button = true;
  // An image caption without a scheme leaves from_web off.
  b.caption = "images/a.gif";
  b.quantity_lock = 6;
  b.personal_message = "Engraving:";
  b.message_columns = 20;
  b.message_rows = 2;
  b.quantity_discount = true;
  // Each "qty-price;" pair becomes one qty~price row, and the final ";" adds no empty row.
  b.quantity_discounts = "10-4.5;25-4;";
  // The options grid gets a "<Size>" group row followed by one row per option.
  b.AddOption("Size", "Small", 0);
  b.AddOption("Size", "Large", 2);
  PurchaseFormValues v = FormValuesFromButton(b);
  EXPECT_EQ(v.page_folder, "C|/My Webs/");
  EXPECT_EQ(v.price, "12.5");
  EXPECT_EQ(v.weight, "0");
  EXPECT_FALSE(v.from_web);
  EXPECT_EQ(v.fixed_quantity, "6");
  EXPECT_EQ(v.message_width, "20");
  EXPECT_EQ(v.quantity_rows, (GridList{"10~4.5", "25~4"}));
  EXPECT_TRUE(v.options_enabled);
  EXPECT_EQ(v.option_rows, (GridList{"<Size>", "Small~0", "Large~2"}));

  // A fresh button shows the default caption, from_web on, no lock, a width of "0" and a grid
  // holding one empty group row "<>".
  PurchaseButton fresh;
  PurchaseFormValues empty = FormValuesFromButton(fresh);
  EXPECT_EQ(empty.image_path, "Add To Shopping Cart");
  EXPECT_TRUE(empty.from_web);
  EXPECT_FALSE(empty.quantity_lock);
  EXPECT_EQ(empty.message_width, "0");
  EXPECT_EQ(empty.option_rows, GridList{"<>"});
}

TEST(PurchaseFormValues, ReadBackRoundTripsAndDropsEmptyDiscounts) {
  PurchaseButton b;
  // Set beforehand, so the read back is seen to replace it with the form's empty target.
  b.checkout_target = "new";
  PurchaseFormValues v = Passing();
  v.price = "12.50";
  v.quantity_lock = true;
  v.fixed_quantity = "6";
  v.quantity_discount = true;
  // Rows are out of order and one is empty: the read back drops the empty row and writes pairs by
  // rising quantity, 10 before 25.
  v.quantity_rows = {"25~4", "10~4.5", "~"};
  v.options_enabled = true;
  v.radio_options = true;
  // "Small~" has no price yet still counts as one of the two options.
  v.option_rows = {"<Size>", "Small~", "Large~2"};
  // With the personal message off, its caption is not written and the button's message is cleared.
  v.personal_message = false;
  v.message_caption = "ignored";
  EXPECT_EQ(ReadBackFormValues(v, b), "");
  EXPECT_EQ(b.price, 12.5);
  EXPECT_EQ(b.quantity_lock, 6);
  EXPECT_EQ(b.quantity_discounts, "10-4.5;25-4;");
  EXPECT_TRUE(b.quantity_discount);
  EXPECT_EQ(b.option_count, 2);
  EXPECT_EQ(b.options[1].adjustment, 2);
  EXPECT_EQ(b.option_style, kOptionRadio);
  EXPECT_EQ(b.checkout_target, "");
  EXPECT_EQ(b.personal_message, "");

  // When every discount row is empty the discount flag turns off; with options disabled the count
  // drops to 0 and the first slot is cleared.
  v.quantity_rows = {"~", "~"};
  v.options_enabled = false;
  EXPECT_EQ(ReadBackFormValues(v, b), "");
  EXPECT_FALSE(b.quantity_discount);
  EXPECT_EQ(b.option_count, 0);
  EXPECT_EQ(b.options[0].label, "");
}

// ReadBackFormValues stops at the first box that is no number: fields read before the weight are
// updated, the weight keeps 2, and free_shipping, read after it, stays false.
TEST(PurchaseFormValues, ABadWeightStopsTheReadingButKeepsWhatCameBefore) {
  PurchaseButton b;
  b.weight = 2;
  b.free_shipping = false;
  PurchaseFormValues v = Passing();
  v.weight = "";
  v.free_shipping = true;
  // The error quotes the text that failed, here an empty weight.
  EXPECT_EQ(ReadBackFormValues(v, b), "'' is not a valid floating point value");
  EXPECT_EQ(b.sku, "B1");
  EXPECT_EQ(b.caption, "Add To Shopping Cart");
  EXPECT_EQ(b.weight, 2);
  EXPECT_FALSE(b.free_shipping);  // read after the weight
}

// A lone "-" as the fixed quantity, and "1..5" as an option price, are each reported; after the
// failed option price the button holds no options.
TEST(PurchaseFormValues, BadFixedQuantityAndOptionPriceAreReported) {
  PurchaseButton b;
  PurchaseFormValues v = Passing();
  v.quantity_lock = true;
  v.fixed_quantity = "-";
  EXPECT_EQ(ReadBackFormValues(v, b), "'-' is not a valid floating point value");
  v.quantity_lock = false;
  v.options_enabled = true;
  // "<G>" opens the group the bad price belongs to.
  v.option_rows = {"<G>", "A~1..5"};
  EXPECT_EQ(ReadBackFormValues(v, b), "'1..5' is not a valid floating point value");
  EXPECT_EQ(b.option_count, 0);
}

}  // namespace
}  // namespace quillcart
