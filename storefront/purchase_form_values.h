#pragma once

// What the purchase button dialog shows, as plain data: filled from the
// model, checked on OK and read back into the model. The dialog only moves
// these values in and out of its controls; every rule lives here.

#include <string>

#include "storefront/option_grid.h"
#include "storefront/purchase_button.h"

namespace quillcart {

enum class PurchasePage { kDetails, kOptions, kQuantityOptions, kQuantityDiscount, kPersonalize };

inline constexpr const char* kDefaultPurchaseCaption = "Add To Shopping Cart";

// One member per control (its name in the comment).
struct PurchaseFormValues {
  std::string page_folder;            // CurrentDir
  std::string sku;                    // ESku
  std::string price;                  // CPrice
  std::string description;            // EDescription
  std::string weight;                 // EWeight
  bool free_shipping = false;         // CBFreeShipping
  bool non_taxable = false;           // CBNonTax
  bool no_cart_jump = false;          // CBShopCartJump
  bool image_button = false;          // RadioButton2 (RadioButton1 otherwise)
  bool from_web = true;               // Relative: "Load image from the web"
  std::string image_path;             // EImagePath
  bool options_enabled = false;       // CBEnableMOptions
  bool radio_options = false;         // COMBOOptionStyle: "Radio Buttons"
  GridList option_rows{"<>"};         // gDraw
  bool whole_quantities = false;      // CBDisallowFracQuantity
  bool quantity_lock = false;         // CBQLock
  std::string fixed_quantity;         // EFixedQuantity
  bool no_minimums = false;           // CBPriceMin
  bool quantity_input = false;        // CBQInput
  bool quantity_discount = false;     // CBEnableQDiscount
  GridList quantity_rows{"~"};        // gQty
  bool personal_message = false;      // CBPersonalMessage
  std::string message_caption;        // EPersonalMessage
  std::string message_width = "0";    // EPersonalWidth
  std::string message_height = "0";   // EPersonalHeight
  bool continue_on = false;           // rbContinueShopOn (rbContinueShopOff otherwise)
  std::string continue_url;           // EContinueShopping
};

// The values for a model; the page folder comes from its page location.
PurchaseFormValues FormValuesFromButton(const PurchaseButton& button);

// The outcome of the OK checks: the message (caption "Warning") with the page
// to show and the object name of the box to focus; an empty message passes.
struct PurchaseFormProblem {
  std::string message;
  PurchasePage page = PurchasePage::kDetails;
  std::string focus;
  // For a grid: the grid row and column of the cell at fault (row 0: none).
  int grid_row = 0;
  int grid_column = 0;
};

// Runs the OK checks in their order and stops at the first that fails. With
// options enabled, a choice row CheckOptionRows refuses fails here on its
// cell, so a button is never written without the options the grid shows.
PurchaseFormProblem CheckPurchaseForm(const PurchaseFormValues& values);

// The fields whose text would break the written HTML (FieldBreakingMarkup),
// with their page and box; part of CheckPurchaseForm.
PurchaseFormProblem CheckMarkupFields(const PurchaseFormValues& values);

// Reads the values back into the model. Numbers that must be numbers (the
// weight, the fixed quantity, option prices) are converted strictly; at the
// first that is not, the reading stops and the message is returned (the
// dialog shows it with the caption "Testing"): the fields read before keep
// their new values, the others what the model had. The quantity rows are
// sorted on the way. Returns the empty text when all was read.
std::string ReadBackFormValues(PurchaseFormValues& values, PurchaseButton& button);

// The text of a price box after tidying: the number (MoneyNumber: a leading
// "$" and blanks allowed; a blank box is 0) in the general number format,
// given two decimals when it has fewer ("12" -> "12.00", "$12.5" ->
// "12.50", "12.345" stays). A text that is not a number stays as it is.
std::string FormatPriceText(const std::string& text);

}  // namespace quillcart
