/*
 * Moves a purchase button between the PurchaseButton model and the dialog's text values, and holds
 * the OK checks. FormValuesFromButton fills the values from a model. CheckPurchaseForm checks them
 * in a fixed order and reports the message, page, box and grid cell of the first fault, ending
 * with CheckMarkupFields. ReadBackFormValues then writes the values into the model for the writer.
 * The dialog and BuildPurchaseButton both use these functions, so they refuse and produce the same
 * things.
 */
#include "storefront/purchase_form_values.h"

#include <cmath>
#include <optional>
#include <vector>

#include "services/number_formats.h"
#include "services/text_ops.h"
#include "storefront/picture_path.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_fields.h"
#include "storefront/purchase_writer.h"
#include "storefront/quantity_grid.h"
#include "storefront/store_button.h"
#include "storefront/value_range.h"

namespace quillcart {
namespace {

// Passed to OptionRowsFromEntries as the function that turns each option's adjustment into the
// grid's text.
std::string FormatNumber(double value) { return FormatGeneralNumber(value); }

// The empty text, or one of blanks, tabs and line breaks only, counts as blank.
bool IsBlankText(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Bytes below 0x20 and 0x7F count. The cast keeps Windows-1252 bytes from 0x80 up, which are
// negative as signed char, from being taken for control characters.
bool HasControlCharacter(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// The first quantity discount row whose quantity or price is out of range.
PurchaseFormProblem CheckQuantityRows(const GridList& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t tilde = rows[i].find('~');
    const std::string quantity = rows[i].substr(0, tilde);
    const std::string price = tilde == std::string::npos ? "" : rows[i].substr(tilde + 1);
    const int grid_row = static_cast<int>(i) + 1;
    // A break beyond any cart's quantity never applies, so only a break at
    // no quantity is wrong; a cell still empty is left to the grid.
    const std::optional<double> at = MoneyNumber(quantity);
    if (at && (*at < 1 || std::floor(*at) != *at))
      return {"The discount quantity " + quantity + " must be a whole number of at least 1",
              PurchasePage::kQuantityDiscount, "gQty", grid_row, 0};
    if (IsBlankText(price)) continue;
    const std::string problem = TypedRangeProblem(price, PurchaseField("break").range);
    if (!problem.empty())
      return {"The discount price " + price + " " + problem, PurchasePage::kQuantityDiscount, "gQty", grid_row, 1};
  }
  return {};
}

}  // namespace

// Numbers get their general text form. The picture counts as from the web for every form button,
// and for an image button only when PictureFromWeb says so. An empty caption shows the default
// caption.
PurchaseFormValues FormValuesFromButton(const PurchaseButton& button) {
  PurchaseFormValues v;
  v.page_folder = PageFolder(button.page_location, true);
  v.sku = button.sku;
  v.description = button.description;
  v.price = FormatGeneralNumber(button.price);
  v.weight = FormatGeneralNumber(button.weight);
  v.image_button = button.image_button;
  v.from_web = !button.image_button || PictureFromWeb(button.caption);
  v.image_path = button.caption.empty() ? kDefaultPurchaseCaption : button.caption;
  v.non_taxable = !button.taxable;
  v.free_shipping = button.free_shipping;
  v.no_cart_jump = button.no_shopping_cart;
  v.quantity_input = button.quantity_box;
  // Only the exact value -1 means no lock, and the fixed quantity is filled only when locked.
  v.quantity_lock = button.quantity_lock != -1;
  if (v.quantity_lock) v.fixed_quantity = FormatGeneralNumber(button.quantity_lock);
  v.no_minimums = button.no_minimums;
  v.whole_quantities = button.whole_quantities_only;
  v.radio_options = button.option_style == kOptionRadio;
  v.personal_message = !button.personal_message.empty();
  // Without a message, the width and height keep their "0" defaults.
  if (v.personal_message) {
    v.message_caption = button.personal_message;
    v.message_width = std::to_string(button.message_columns);
    v.message_height = std::to_string(button.message_rows);
  }
  v.continue_on = !button.continue_shopping.empty();
  v.continue_url = button.continue_shopping;
  v.quantity_discount = button.quantity_discount;
  v.quantity_rows = QuantityRowsFromText(button.quantity_discount, button.quantity_discounts);
  std::vector<OptionEntryText> entries;
  // The loop stops at kMaxOptions even if option_count is larger. Options count as enabled only
  // when at least one entry exists.
  for (int i = 0; i < button.option_count && i < kMaxOptions; ++i)
    entries.push_back({button.options[i].group, button.options[i].label, button.options[i].adjustment});
  v.options_enabled = !entries.empty();
  v.option_rows = OptionRowsFromEntries(entries, FormatNumber);
  return v;
}

// When several faults exist, the order decides which one is shown. Missing texts come first, then
// the link and picture, number formats, control characters, ranges, the discount and option grids,
// options pushing the price below 0, and last the markup.
PurchaseFormProblem CheckPurchaseForm(const PurchaseFormValues& v) {
  if (v.image_path.empty())
    return {"You must enter a Caption or Picture for your Purchase Button", PurchasePage::kDetails, "EImagePath"};
  if (v.sku.empty()) return {"You must enter a Product Identifier", PurchasePage::kDetails, "ESku"};
  if (v.description.empty()) return {"You must enter a Line Description", PurchasePage::kDetails, "EDescription"};
  if (!v.continue_url.empty() && !IsQualifiedImageUrl(v.continue_url))
    return {"The Continue Shopping link must be a fully qualified URL starting with http://",
            PurchasePage::kPersonalize, "EContinueShopping"};
  std::string image = CheckWebImagePath(v.image_button, v.from_web, v.image_path);
  if (!image.empty()) return {image, PurchasePage::kDetails, "EImagePath"};
  // An empty price passes here.
  if (!v.price.empty() && !MoneyNumber(v.price))
    return {"The Product Price must be a number", PurchasePage::kDetails, "CPrice"};
  if (v.quantity_lock && !v.fixed_quantity.empty() && !MoneyNumber(v.fixed_quantity))
    return {"The Fixed Quantity must be a number", PurchasePage::kQuantityOptions, "EFixedQuantity"};
  // Every number within what the service takes and the markup can show.
  if (HasControlCharacter(v.sku))
    return {"The Product Identifier cannot hold a control character", PurchasePage::kDetails, "ESku"};
  if (HasControlCharacter(v.description))
    return {"The Line Description cannot hold a control character", PurchasePage::kDetails, "EDescription"};
  if (!v.price.empty()) {
    const std::string problem = TypedRangeProblem(v.price, PurchaseField("price").range);
    if (!problem.empty()) return {"The Product Price " + problem, PurchasePage::kDetails, "CPrice"};
  }
  // Only a weight StrictNumber reads is range checked; one it cannot read is refused by
  // ReadBackFormValues.
  if (const std::optional<double> weight = StrictNumber(v.weight)) {
    const std::string problem = RangeProblem(*weight, PurchaseField("weight").range);
    if (!problem.empty()) return {"The Weight " + problem, PurchasePage::kDetails, "EWeight"};
  }
  if (v.quantity_lock && !v.fixed_quantity.empty()) {
    const std::string problem = TypedRangeProblem(v.fixed_quantity, PurchaseField("quantity-lock").range);
    if (!problem.empty()) return {"The Fixed Quantity " + problem, PurchasePage::kQuantityOptions, "EFixedQuantity"};
  }
  if (v.quantity_discount) {
    PurchaseFormProblem row = CheckQuantityRows(v.quantity_rows);
    if (!row.message.empty()) return row;
  }
  if (v.options_enabled) {
    const OptionRowProblem row = CheckOptionRows(v.option_rows);
    if (row.row > 0) return {row.message, PurchasePage::kOptions, "gDraw", row.row, row.column};
  }
  // A choice may lower the price, never below nothing: the cart would owe
  // the shopper.
  if (v.options_enabled) {
    // An empty or unreadable price counts as 0. With price 10, an adjustment of -12 gives -2 and
    // fails on that row's column 1. Group rows, rows without "~" and unreadable adjustments are
    // skipped.
    const double price = MoneyNumber(v.price).value_or(0);
    for (std::size_t i = 0; i < v.option_rows.size(); ++i) {
      const std::string& row = v.option_rows[i];
      if (row.empty() || row[0] == '<') continue;
      const std::size_t tilde = row.find('~');
      if (tilde == std::string::npos) continue;
      const std::optional<double> adjustment = MoneyNumber(row.substr(tilde + 1));
      if (adjustment && price + *adjustment < 0)
        return {"The option " + row.substr(0, tilde) + " takes the price below 0", PurchasePage::kOptions, "gDraw",
                static_cast<int>(i) + 1, 1};
    }
  }
  return CheckMarkupFields(v);
}

// The scratch model holds only the texts that become markup; the message prompt is included only
// when the box is on.
PurchaseFormProblem CheckMarkupFields(const PurchaseFormValues& v) {
  // The same rule the export applies to the model, run on what the model
  // would get, so the dialog stays open on the box at fault.
  PurchaseButton b;
  b.caption = v.image_path;
  b.sku = v.sku;
  b.description = v.description;
  if (v.personal_message) b.personal_message = v.message_caption;
  b.continue_shopping = v.continue_url;
  struct Place {
    const char* field;
    PurchasePage page;
    const char* focus;
  };
  const Place places[] = {
      {"Caption or Picture", PurchasePage::kDetails, "EImagePath"},
      {"Product Identifier (SKU)", PurchasePage::kDetails, "ESku"},
      {"Line Description", PurchasePage::kDetails, "EDescription"},
      {"Personal Message Caption", PurchasePage::kPersonalize, "EPersonalMessage"},
      {"Continue Shopping Link URL", PurchasePage::kPersonalize, "EContinueShopping"},
      {"Option Group", PurchasePage::kOptions, "gDraw"},
      {"Option Label", PurchasePage::kOptions, "gDraw"},
  };
  std::string field = FieldBreakingMarkup(b);
  // Options are added only when the plain texts pass and the rows convert. Rows that fail to
  // convert are not checked here, and ReadBackFormValues returns their error.
  if (field.empty() && v.options_enabled) {
    std::vector<OptionEntryText> entries;
    std::string ignored;
    if (EntriesFromOptionRows(v.option_rows, kMaxOptions, entries, ignored)) {
      for (const OptionEntryText& e : entries) b.AddOption(e.group, e.label, e.adjustment);
      field = FieldBreakingMarkup(b);
    }
  }
  if (field.empty()) return {};
  for (const Place& place : places) {
    if (field == place.field) return {BreaksMarkupMessage(field), place.page, place.focus};
  }
  // A field name not in the table is still reported, on the details page with no box to focus.
  return {BreaksMarkupMessage(field), PurchasePage::kDetails, ""};
}

// Fields are written in turn, so a failing weight, lock or option conversion returns with
// everything before it already changed. The checkout target is always cleared, and a lock that is
// off or empty becomes -1. A discount list that yields no text turns the discount off.
std::string ReadBackFormValues(PurchaseFormValues& v, PurchaseButton& b) {
  b.sku = v.sku;
  b.description = v.description;
  // A price MoneyNumber cannot read becomes 0 instead of stopping the read.
  b.price = MoneyNumber(v.price).value_or(0);
  // The caption goes before the weight: a weight that is not a number must
  // not leave a new button without its caption.
  b.caption = v.image_path;
  b.image_button = v.image_button;
  std::optional<double> weight = StrictNumber(v.weight);
  if (!weight) return NotANumberMessage(v.weight);
  b.weight = *weight;

  b.taxable = !v.non_taxable;
  b.free_shipping = v.free_shipping;
  b.no_shopping_cart = v.no_cart_jump;
  b.quantity_box = v.quantity_input;

  b.quantity_lock = -1;
  if (v.quantity_lock && !v.fixed_quantity.empty()) {
    std::optional<double> lock = MoneyNumber(v.fixed_quantity);
    if (!lock) return NotANumberMessage(v.fixed_quantity);
    b.quantity_lock = *lock;
  }

  b.no_minimums = v.no_minimums;
  b.whole_quantities_only = v.whole_quantities;
  b.quantity_discount = v.quantity_discount;
  b.checkout_target.clear();

  if (v.personal_message) {
    b.personal_message = v.message_caption;
    b.message_columns = TextToInt(v.message_width);
    b.message_rows = TextToInt(v.message_height);
  } else {
    b.personal_message.clear();
    b.message_columns = 0;
    b.message_rows = 0;
  }
  b.continue_shopping = v.continue_url;

  if (b.quantity_discount) {
    b.quantity_discounts = QuantityTextFromRows(v.quantity_rows);
    if (b.quantity_discounts.empty()) b.quantity_discount = false;
  }

  b.option_style = v.radio_options ? kOptionRadio : kOptionDropDown;
  if (v.options_enabled && !v.option_rows.empty()) {
    std::vector<OptionEntryText> entries;
    std::string error;
    // A failed conversion returns before the old options are cleared, so the model keeps them.
    if (!EntriesFromOptionRows(v.option_rows, kMaxOptions, entries, error)) return error;
    b.options.fill(PurchaseOption{});
    b.option_count = 0;
    for (const OptionEntryText& e : entries) b.AddOption(e.group, e.label, e.adjustment);
  } else {
    b.option_count = 0;
    b.options.fill(PurchaseOption{});
  }
  return "";
}

// A blank text gives "0.00". Otherwise the general format gets ".00" when it has no dot, and one
// "0" when a single digit follows the dot. So a result of "12.5" becomes "12.50", and "12.345"
// stays as it is.
std::string FormatPriceText(const std::string& text) {
  if (IsBlankText(text)) return "0.00";
  std::optional<double> value = MoneyNumber(text);
  if (!value) return text;  // shown as it is, with the error beside the box
  std::string result = FormatGeneralNumber(*value);
  std::size_t dot = result.find('.');
  if (dot == std::string::npos) result += ".00";
  else if (dot + 2 == result.size()) result += "0";
  return result;
}

}  // namespace quillcart
