#pragma once

// The get-orders button: a small form that posts to the order retrieval
// endpoint so the merchant can fetch stored orders. Either a form button
// (a caption) or an image button (a picture). The view-cart button
// (view_shop_button.h) is its twin.

#include <cstdint>
#include <string>

namespace quillcart {

inline constexpr const char* kGetOrderInputName = "getorders";
inline constexpr const char* kGetOrderDefaultCaption = "Retrieve Orders";

struct GetOrderButton {
  GetOrderButton() = default;

  // Stores `page_location` and reads `html` into the model (ReadGetOrderButton).
  GetOrderButton(const std::string& html, const std::string& page_location);

  std::string caption;        // form button caption, or image path/URL
  std::string page_location;  // the URL of the page being edited
  int32_t width = 0;          // image width; 0: none
  int32_t height = 0;         // image height; 0: none
  bool image = false;         // true for an image button
};

// Clears caption, width, height and image, then takes them from the last
// "getorders" input of the first form. Shows "Didn't find Form" (caption
// "Testing") and leaves the model cleared when the HTML has no form.
void ReadGetOrderButton(GetOrderButton& button, const std::string& html);

// Edits `html` in place: action = nCGIRetrieve, the button input, the
// merchant fields and zovaction "getorders". Attributes it does not set
// stay in the markup. Never throws; failures show a message.
void WriteGetOrderButton(const GetOrderButton& button, std::string& html);

// True when `path` holds "http://" or "https://" somewhere, any letter case:
// what a picture "from the web" must have.
bool IsQualifiedImageUrl(const std::string& path);

}  // namespace quillcart
