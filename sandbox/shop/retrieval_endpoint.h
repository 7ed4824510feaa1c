#pragma once

// The order retrieval endpoint (/g/getorders.dll): the merchant's orders,
// behind the password.

#include <string>

#include "sandbox/shop/answer.h"
#include "sandbox/shop/form.h"
#include "sandbox/shop/shop_state.h"

namespace quillcart::sandbox {

// The page listing the orders `merchant` holds, oldest first.
std::string OrdersPage(const State& state, const std::string& merchant);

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
