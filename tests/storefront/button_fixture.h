#pragma once

// A merchant account 1234 ("Acme Widgets") with the default endpoints in a
// fresh store, and a scripted prompter that fails the test on any message
// not expected.

#include <string>

#include "services/encodings.h"
#include "services/endpoints.h"
#include "services/store.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_writer.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart::testing {

// Protection on with `key` as the current account's private key, stored as
// the security settings store it.
inline void StoreProtection(const std::string& key, const std::string& mode = "encrypt") {
  WriteAccountValue("Security", mode);
  WriteAccountValue("EncryptionKey", EncodeStoredKey(key));
}

class ButtonTest : public StoreTest {
 protected:
  void SetUp() override {
    UseAccount("1234", "Acme Widgets");
    WriteEndpointDefaults();
  }

  // Protection on with `key` as the merchant's private key.
  void ProtectWith(const std::string& key, const std::string& mode = "encrypt") { StoreProtection(key, mode); }

  ScriptedPrompter prompts_;
};

// The purchase button of the plain sample: "B1", a blue mug at 12.50.
inline PurchaseButton BlueMug() {
  PurchaseButton b;
  b.caption = "Add to Shopping Cart";
  b.sku = "B1";
  b.description = "Blue mug";
  b.price = 12.5;
  b.weight = 1;
  return b;
}

// A new purchase button of the current account, as the dialog's OK writes it.
inline std::string WriteNewPurchaseButton(const PurchaseButton& button) {
  std::string html = SkeletonForm(CurrentAccountNumber());
  EXPECT_TRUE(WritePurchaseButton(button, html));
  return html;
}

// A new view-cart or get-orders button of the current account: a form
// button with `caption`, or an image button showing it.
template <typename Button>
std::string WriteNewStoreButton(void (*write)(const Button&, std::string&), const std::string& caption, bool image) {
  std::string html = SkeletonForm(CurrentAccountNumber());
  Button button(html, "");
  button.caption = caption;
  button.image = image;
  write(button, html);
  return html;
}

inline std::string Hidden(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + value + "\">";
}

}  // namespace quillcart::testing
