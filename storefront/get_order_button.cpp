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
  try {
    ButtonInput input;
    ReadButtonInput(html, kGetOrderInputName, input);
    button.caption = input.caption;
    button.width = input.width;
    button.height = input.height;
    button.image = input.image;
  } catch (const std::exception& e) {
    ShowMessage("Testing", e.what());
  }
}

void WriteGetOrderButton(const GetOrderButton& button, std::string& html) {
  try {
    std::string& h = html;
    const char* input = kGetOrderInputName;
    SetTagAttribute(h, "post", "action", ReadProductValue("nCGIRetrieve"));
    if (button.image) {
      SetTagValue(h, input, "Add to Shopping Cart");
      SetTagAttribute(h, input, "type", "image");
      SetTagAttribute(h, input, "src", button.caption);
      if (button.width != 0) SetTagAttribute(h, input, "width", std::to_string(button.width));
      if (button.height != 0) SetTagAttribute(h, input, "height", std::to_string(button.height));
    } else {
      SetTagValue(h, input, button.caption);
      SetTagAttribute(h, input, "type", "submit");
    }
    SetTagValue(h, "merchantname", ReadProductValue("CurrentCompany"));
    SetTagValue(h, "merchant", CurrentAccountNumber());
    SetTagValue(h, "zovaction", "getorders");
  } catch (const std::exception& e) {
    ShowMessage("Testing", e.what());
  }
}

std::string PageDirectory(const std::string& page_location) {
  if (page_location.empty()) return std::string();
  if (page_location.find("unsaved") != std::string::npos) return std::string();
  if (page_location.size() <= 8) return std::string();
  std::string rest = page_location.substr(8);
  std::size_t cut = rest.rfind('\\');
  if (cut == std::string::npos) cut = rest.rfind('/');
  if (cut == std::string::npos) return rest;
  return rest.substr(0, cut + 1);
}

bool IsQualifiedImageUrl(const std::string& path) {
  const std::string folded = FoldCase(path);
  return folded.find("http://") != std::string::npos ||
         folded.find("https://") != std::string::npos;
}

}  // namespace quillcart
