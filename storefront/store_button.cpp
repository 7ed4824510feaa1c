/*
 * Reads and writes the view-cart and get-orders buttons through one shared routine, steered by a
 * StoreButtonKind. Reading copies the button input's caption, size and image flag into the model.
 * Writing sets the form target, the input, the kind's zovaction and the merchant fields on the
 * HTML. The per-kind writers read their context from the store first, and a failure there returns
 * before the HTML is touched.
 */
#include "storefront/store_button.h"

#include <exception>

#include "services/prompts.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "storefront/button_input.h"
#include "storefront/tag_editing.h"

namespace quillcart {

void ReadStoreButton(StoreButton& button, const std::string& html, const StoreButtonKind& kind) {
  try {
    ButtonInput input;
    // The model fields are assigned only after ReadButtonInput returns, so a throw from it leaves
    // them as they were.
    ReadButtonInput(html, kind.input_name, input);
    button.caption = input.caption;
    button.width = input.width;
    button.height = input.height;
    button.image = input.image;
  } catch (const std::exception& e) {
    ShowMessage("Testing", e.what());
  }
}

ButtonWriteContext ReadStoreButtonContext(const StoreButtonKind& kind) {
  ButtonWriteContext context;
  context.endpoint = ReadProductValue(kind.endpoint_value);
  context.company = ReadProductValue("CurrentCompany");
  // The key is never set here, so store buttons carry no enciphered fields.
  context.account = CurrentAccountNumber();
  return context;
}

void WriteStoreButton(const StoreButton& button, std::string& html, const StoreButtonKind& kind,
                      const ButtonWriteContext& context) {
  try {
    std::string& h = html;
    const char* input = kind.input_name;
    SetFormTarget(h, context.endpoint);
    if (button.image) {
      SetTagValue(h, input, "Add to Shopping Cart");
      SetTagAttribute(h, input, "type", "image");
      SetTagAttribute(h, input, "src", button.caption);
      // Only a kind with an image action (view cart) sets zovaction on an image button and removes
      // it from a form button.
      if (kind.image_action) SetTagValue(h, "zovaction", kind.image_action);
      if (button.width != 0) SetTagAttribute(h, input, "width", std::to_string(button.width));
      if (button.height != 0) SetTagAttribute(h, input, "height", std::to_string(button.height));
      // The alt text is always the kind's default caption.
      SetTagAttribute(h, input, "alt", kind.default_caption);
    } else {
      // A form button shows only its caption: without one it takes the
      // caption the dialog offers.
      SetTagValue(h, input, button.caption.empty() ? kind.default_caption : button.caption);
      SetTagAttribute(h, input, "type", "submit");
      if (kind.image_action) RemoveTag(h, "zovaction");
    }
    SetTagValue(h, "merchantname", context.company);
    SetTagValue(h, "merchant", context.account);
    // The kind's own action is set last, so it overrides any zovaction written above.
    if (kind.action) SetTagValue(h, "zovaction", kind.action);
  } catch (const std::exception& e) {
    ShowMessage("Testing", e.what());
  }
}

namespace {

void WriteWithStoredContext(const StoreButton& button, std::string& html, const StoreButtonKind& kind) {
  ButtonWriteContext context;
  try {
    // A failure reading the store ends the write before the HTML is edited.
    context = ReadStoreButtonContext(kind);
  } catch (const std::exception& e) {
    ShowMessage("Testing", e.what());
    return;
  }
  WriteStoreButton(button, html, kind, context);
}

}  // namespace

GetOrderButton::GetOrderButton(const std::string& html, const std::string& location) {
  // page_location is set before reading, and reading does not change it.
  page_location = location;
  ReadGetOrderButton(*this, html);
}

ViewShopButton::ViewShopButton(const std::string& html, const std::string& location) {
  page_location = location;
  ReadViewShopButton(*this, html);
}

void ReadGetOrderButton(GetOrderButton& button, const std::string& html) {
  ReadStoreButton(button, html, kGetOrderKind);
}

void WriteGetOrderButton(const GetOrderButton& button, std::string& html) {
  WriteWithStoredContext(button, html, kGetOrderKind);
}

void ReadViewShopButton(ViewShopButton& button, const std::string& html) {
  ReadStoreButton(button, html, kViewShopKind);
}

void WriteViewShopButton(const ViewShopButton& button, std::string& html) {
  WriteWithStoredContext(button, html, kViewShopKind);
}

bool IsQualifiedImageUrl(const std::string& path) {
  const std::string folded = FoldCase(path);
  return folded.find("http://") != std::string::npos ||
         folded.find("https://") != std::string::npos;
}

}  // namespace quillcart
