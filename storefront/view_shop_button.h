#pragma once

// The view-shopping-cart button: a small form that takes a shopper to the
// cart the hosted service keeps for the shop. Twin of the get-orders button
// (get_order_button.h).

#include <cstdint>
#include <string>

#include "storefront/get_order_button.h"

namespace quillcart {

inline constexpr const char* kViewShopInputName = "openshopcart";
inline constexpr const char* kViewShopDefaultCaption = "View Shopping Cart";

struct ViewShopButton {
  ViewShopButton() = default;

  // Stores `page_location` and reads `html` into the model (ReadViewShopButton).
  ViewShopButton(const std::string& html, const std::string& page_location);

  std::string caption;        // form button caption, or image path/URL
  std::string page_location;  // the URL of the page being edited
  int32_t width = 0;          // image width; 0: none
  int32_t height = 0;         // image height; 0: none
  bool image = false;         // true for an image button
};

// Clears caption, width, height and image, then takes them from the last
// "openshopcart" input of the first form. Shows "Didn't find Form" (caption
// "Testing") and leaves the model cleared when the HTML has no form.
void ReadViewShopButton(ViewShopButton& button, const std::string& html);

// Edits `html` in place: action = nCGIPath, the button input, zovaction
// "viewshopcart" for an image button (removed for a form button) and the
// merchant fields. Never throws; failures show a message.
void WriteViewShopButton(const ViewShopButton& button, std::string& html);

}  // namespace quillcart
