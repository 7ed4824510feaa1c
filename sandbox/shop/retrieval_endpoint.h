#pragma once

// The order retrieval endpoint (/g/getorders.dll): the merchant's orders,
// behind the password.

#include <string>

#include "sandbox/shop/answer.h"
#include "sandbox/shop/form.h"
#include "sandbox/shop/shop_state.h"

namespace quillcart::sandbox {

// The page listing the orders `merchant` holds, oldest first, as the store
// has them (500 when it cannot read them).
Answer OrdersPage(const StateStore& store, const std::string& merchant);

class RetrievalEndpoint {
 public:
  explicit RetrievalEndpoint(const ShopState& shop) : shop_(shop) {}

  // The order list of a merchant, once the password is given: a get-orders
  // post (merchant, password) or the browser's query (m=<Encode64 account>,
  // p=password). Without it the login page.
  Answer Post(const Fields& form) const;

 private:
  const ShopState& shop_;
};

}  // namespace quillcart::sandbox
