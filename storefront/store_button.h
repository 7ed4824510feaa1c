#pragma once

// The view-shopping-cart and get-orders buttons: small forms with one button
// input (a caption, or a picture) that post to the hosted service, the first
// to show a shopper the cart the service keeps for the shop, the second to
// let the merchant fetch the stored orders. They differ only in the few
// things their kinds below name.

#include <cstdint>
#include <string>

#include "storefront/button_context.h"

namespace quillcart {

inline constexpr const char* kViewShopInputName = "openshopcart";
inline constexpr const char* kViewShopDefaultCaption = "View Shopping Cart";
inline constexpr const char* kGetOrderInputName = "getorders";
inline constexpr const char* kGetOrderDefaultCaption = "Retrieve Orders";

// What sets one kind of store button apart from the other.
struct StoreButtonKind {
  const char* input_name;       // the button input
  const char* default_caption;  // a form button's caption when it has none; an image's alt text
  const char* endpoint_value;   // the store value naming the endpoint the form posts to
  const char* image_action;     // zovaction of an image button, removed from a form button; none: null
  const char* action;           // zovaction of every button, set last; none: null
};

inline constexpr StoreButtonKind kViewShopKind{kViewShopInputName, kViewShopDefaultCaption, "nCGIPath",
                                               "viewshopcart", nullptr};
inline constexpr StoreButtonKind kGetOrderKind{kGetOrderInputName, kGetOrderDefaultCaption, "nCGIRetrieve",
                                               nullptr, "getorders"};

// The model of either kind.
struct StoreButton {
  std::string caption;        // form button caption, or image path/URL
  std::string page_location;  // the URL of the page being edited
  int32_t width = 0;          // image width; 0: none
  int32_t height = 0;         // image height; 0: none
  bool image = false;         // true for an image button
};

// Clears caption, width, height and image, then takes them from the last
// input of the first form named as the kind's input (digits and letter case
// aside). Shows "Didn't find Form" (caption "Testing") and leaves the model
// cleared when the HTML has no form. Never throws.
void ReadStoreButton(StoreButton& button, const std::string& html, const StoreButtonKind& kind);

// The context of a store button from the store: the kind's endpoint,
// CurrentCompany and the current account; no key.
ButtonWriteContext ReadStoreButtonContext(const StoreButtonKind& kind);

// Edits `html` in place as `context` says: the form's action, the button
// input, the kind's zovaction and the merchant fields. Attributes it does
// not set stay in the markup. Reads nothing from the store. Never throws;
// failures show a message (caption "Testing").
void WriteStoreButton(const StoreButton& button, std::string& html, const StoreButtonKind& kind,
                      const ButtonWriteContext& context);

// The get-orders button: posts to the order retrieval endpoint (nCGIRetrieve)
// with zovaction "getorders".
struct GetOrderButton : StoreButton {
  GetOrderButton() = default;
  // Stores `page_location` and reads `html` into the model (ReadGetOrderButton).
  GetOrderButton(const std::string& html, const std::string& page_location);
};

// The view-cart button: posts to the order endpoint (nCGIPath); an image
// button carries zovaction "viewshopcart", a form button none.
struct ViewShopButton : StoreButton {
  ViewShopButton() = default;
  // Stores `page_location` and reads `html` into the model (ReadViewShopButton).
  ViewShopButton(const std::string& html, const std::string& page_location);
};

// ReadStoreButton, and WriteStoreButton with the context read from the store,
// for each kind.
void ReadGetOrderButton(GetOrderButton& button, const std::string& html);
void WriteGetOrderButton(const GetOrderButton& button, std::string& html);
void ReadViewShopButton(ViewShopButton& button, const std::string& html);
void WriteViewShopButton(const ViewShopButton& button, std::string& html);

// True when `path` holds "http://" or "https://" somewhere, any letter case:
// what a picture "from the web" must have.
bool IsQualifiedImageUrl(const std::string& path);

}  // namespace quillcart
