/*
 * Reads a get-orders button from its form markup and writes the model back into that markup, using
 * the shared store-button reader with the "getorders" input name.
 */
#include "storefront/get_order_button.h"

#include <exception>

#include "services/prompts.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "storefront/button_input.h"
#include "storefront/purchase_button.h"

namespace quillcart {

GetOrderButton::GetOrderButton(const std::string& html, const std::string& location)
    : page_location(location) {
  ReadGetOrderButton(*this, html);
}

void ReadGetOrderButton(GetOrderButton& button, const std::string& html) {
  ReadStoreButton(button, html, kGetOrderInputName);
}

void WriteGetOrderButton(const GetOrderButton& button, std::string& html) {
  try {
    std::string& h = html;
    const char* input = kGetOrderInputName;
    // Each setter edits the markup in place, so when an exception is caught below, the edits made
    // before it remain.
    SetFormTarget(h, ReadProductValue("nCGIRetrieve"));
    if (button.image) {
      SetTagValue(h, input, "Add to Shopping Cart");
      SetTagAttribute(h, input, "type", "image");
      SetTagAttribute(h, input, "src", button.caption);
      // A zero size sets nothing, so a width or height already in the markup stays.
      if (button.width != 0) SetTagAttribute(h, input, "width", std::to_string(button.width));
      if (button.height != 0) SetTagAttribute(h, input, "height", std::to_string(button.height));
      SetTagAttribute(h, input, "alt", kGetOrderDefaultCaption);
    } else {
      // A form button shows only its caption: without one it takes the
      // caption the dialog offers.
      SetTagValue(h, input, button.caption.empty() ? kGetOrderDefaultCaption : button.caption);
      SetTagAttribute(h, input, "type", "submit");
    }
    SetTagValue(h, "merchantname", ReadProductValue("CurrentCompany"));
    SetTagValue(h, "merchant", CurrentAccountNumber());
    SetTagValue(h, "zovaction", "getorders");
  } catch (const std::exception& e) {
    ShowMessage("Testing", e.what());
  }
}

bool IsQualifiedImageUrl(const std::string& path) {
  const std::string folded = FoldCase(path);
  return folded.find("http://") != std::string::npos ||
         folded.find("https://") != std::string::npos;
}

}  // namespace quillcart
