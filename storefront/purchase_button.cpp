/*
 * Holds the data of one purchase button, which is filled from a page's button HTML when the object
 * is constructed. Reset returns every field except page_location to the values of a default-built
 * record, and AddOption appends options up to kMaxOptions.
 */
#include "storefront/purchase_button.h"

#include "storefront/purchase_reader.h"

namespace quillcart {

PurchaseButton::PurchaseButton(const std::string& html, const std::string& location) {
  // The location is set before the reader runs, so it is already in place while the HTML is read.
  page_location = location;
  ReadPurchaseButton(*this, html);
}

void PurchaseButton::Reset() {
  // Field by field from a record made once: a fresh record would bring its
  // five hundred empty options to move over, for every button read.
  static const PurchaseButton kDefaults;
  for (PurchaseOption& option : options) {
    // Only options that differ from the empty values are reassigned, so a mostly unused array
    // costs only the comparisons.
    if (!option.group.empty() || !option.label.empty() || option.adjustment != 0) option = PurchaseOption();
  }
  option_count = kDefaults.option_count;
  option_style = kDefaults.option_style;
  for (std::string* text : {&sku, &description, &quantity_discounts, &caption, &checkout_target,
                            &personal_message, &continue_shopping})
    text->clear();
  price = kDefaults.price;
  weight = kDefaults.weight;
  quantity_lock = kDefaults.quantity_lock;
  image_width = kDefaults.image_width;
  image_height = kDefaults.image_height;
  message_columns = kDefaults.message_columns;
  message_rows = kDefaults.message_rows;
  taxable = kDefaults.taxable;
  free_shipping = kDefaults.free_shipping;
  no_shopping_cart = kDefaults.no_shopping_cart;
  image_button = kDefaults.image_button;
  quantity_box = kDefaults.quantity_box;
  no_minimums = kDefaults.no_minimums;
  whole_quantities_only = kDefaults.whole_quantities_only;
  quantity_discount = kDefaults.quantity_discount;
}

bool PurchaseButton::AddOption(const std::string& group, const std::string& label,
                               double adjustment) {
  // A negative or full count is refused without writing, and option_count is left unchanged.
  if (option_count < 0 || option_count >= kMaxOptions) return false;
  options[static_cast<std::size_t>(option_count)] = {group, label, adjustment};
  ++option_count;
  return true;
}

}  // namespace quillcart
