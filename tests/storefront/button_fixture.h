#pragma once

// A merchant account 1234 ("Acme Widgets") with the default endpoints in a
// fresh store, and a scripted prompter that fails the test on any message
// not expected.

#include <string>

#include "services/encodings.h"
#include "services/endpoints.h"
#include "services/store.h"
#include "storefront/purchase_button.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart::testing {

class ButtonTest : public StoreTest {
 protected:
  void SetUp() override {
    UseAccount("1234", "Acme Widgets");
    WriteEndpointDefaults();
  }

  // Protection on with `key` as the merchant's private key.
  void ProtectWith(const std::string& key, const std::string& mode = "encrypt") {
    WriteAccountValue("Security", mode);
    WriteAccountValue("EncryptionKey", EncodeStoredKey(key));
  }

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

inline std::string Hidden(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + value + "\">";
}

}  // namespace quillcart::testing
