#pragma once

// The front page (/): what the sandbox is, its endpoints and accounts.

#include "sandbox/shop/answer.h"
#include "sandbox/shop/shop_state.h"

namespace quillcart::sandbox {

class FrontPageEndpoint {
 public:
  explicit FrontPageEndpoint(const ShopState& shop) : shop_(shop) {}
  // Names no password and no key.
  Answer Get() const;

 private:
  const ShopState& shop_;
};

}  // namespace quillcart::sandbox
