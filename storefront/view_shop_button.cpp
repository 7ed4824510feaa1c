/*
 * Reads and writes the view-cart button in a page's HTML. Reading hands the parse to the shared
 * ReadStoreButton under the "openshopcart" input name. Writing edits the same HTML in place and
 * fills the form target and the merchant fields from the stored product and account values.
 */
#include "storefront/view_shop_button.h"

#include <exception>

#include "services/prompts.h"
#include "services/store.h"
#include "storefront/button_input.h"
#include "storefront/purchase_button.h"

namespace quillcart {

ViewShopButton::ViewShopButton(const std::string& html, const std::string& location)
    : page_location(location) {
  ReadViewShopButton(*this, html);
}

void ReadViewShopButton(ViewShopButton& button, const std::string& html) {
  ReadStoreButton(button, html, kViewShopInputName);
}

void WriteViewShopButton(const ViewShopButton& button, std::string& html) {
  try {
    std::string& h = html;
    const char* input = kViewShopInputName;
    // Both kinds of button point the form at the nCGIPath setting first.
    SetFormTarget(h, ReadProductValue("nCGIPath"));
    if (button.image) {
      SetTagValue(h, input, "Add to Shopping Cart");
      SetTagAttribute(h, input, "type", "image");
      SetTagAttribute(h, input, "src", button.caption);
      SetTagValue(h, "zovaction", "viewshopcart");
      // Width and height are written only when they are nonzero, so 0 leaves the image at its own
      // size.
      if (button.width != 0) SetTagAttribute(h, input, "width", std::to_string(button.width));
      if (button.height != 0) SetTagAttribute(h, input, "height", std::to_string(button.height));
      SetTagAttribute(h, input, "alt", kViewShopDefaultCaption);
    } else {
      // A form button shows only its caption: without one it takes the
      // caption the dialog offers.
      SetTagValue(h, input, button.caption.empty() ? kViewShopDefaultCaption : button.caption);
      SetTagAttribute(h, input, "type", "submit");
      // A form button has no zovaction input, so one left over from an earlier image button is
      // taken out.
      RemoveTag(h, "zovaction");
    }
    SetTagValue(h, "merchantname", ReadProductValue("CurrentCompany"));
    SetTagValue(h, "merchant", CurrentAccountNumber());
  } catch (const std::exception& e) {
    ShowMessage("Testing", e.what());
  }
}

}  // namespace quillcart
