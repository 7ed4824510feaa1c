#pragma once

// The purchase button's model. Its writer is storefront/purchase_writer.h,
// its reader storefront/purchase_reader.h. Texts are Windows-1252 bytes.

#include <array>
#include <cstdint>
#include <string>

namespace quillcart {

inline constexpr int kMaxOptions = 500;

// One choice of a product option. Entries of one group are consecutive; a
// new group starts wherever the group differs from the entry before.
struct PurchaseOption {
  std::string group;   // the group's name, for example a size
  std::string label;   // the choice shown to the shopper
  double adjustment = 0;  // added to the price; may be negative
};

// Option styles.
inline constexpr int kOptionDropDown = 0;  // each group is a drop-down list
inline constexpr int kOptionRadio = 1;     // each group is a row of radio buttons

// The purchase button model: a plain record, filled by the reader or the
// dialog, read by the writer. It owns all its texts.
struct PurchaseButton {
  // Defaults (Reset) with an empty page location.
  PurchaseButton() = default;

  // Empties the texts, keeps `page_location` and reads `html` into the model
  // (ReadPurchaseButton, which may show a message).
  PurchaseButton(const std::string& html, const std::string& page_location);

  // Back to the defaults; the page location stays.
  void Reset();

  // Appends an option; false (and nothing added) when kMaxOptions are in use.
  bool AddOption(const std::string& group, const std::string& label, double adjustment);

  std::string sku;                 // field sku
  std::string description;         // field description
  std::string quantity_discounts;  // value of field quantity, e.g. "10-4.50;25-4.00;"
  std::string caption;             // form button caption, or image path/URL
  std::string checkout_target;     // "new", "parent" or empty
  std::string personal_message;    // prompt of the message box; empty: no box
  std::string continue_shopping;   // continue-shopping URL; empty: the default
  std::string page_location;       // location of the page being edited (dialog only)
  double price = 0;
  double weight = 0;
  double quantity_lock = -1;       // exactly -1: no lock
  int32_t image_width = 0;         // 0: none
  int32_t image_height = 0;        // 0: none
  int32_t message_columns = 0;
  int32_t message_rows = 0;
  bool taxable = true;
  bool free_shipping = false;
  bool no_shopping_cart = false;
  bool image_button = false;
  bool quantity_box = false;
  bool no_minimums = false;
  bool whole_quantities_only = false;
  bool quantity_discount = false;  // the field quantity is present
  std::array<PurchaseOption, kMaxOptions> options{};
  int32_t option_count = 0;        // entries in use, 0 to kMaxOptions
  int32_t option_style = kOptionDropDown;
};

}  // namespace quillcart
