#pragma once

// The order retrieval endpoint (/g/getorders.dll): the merchant's orders,
// behind the password.

#include <cstddef>
#include <string>

#include "sandbox/shop/answer.h"
#include "sandbox/shop/form.h"
#include "sandbox/shop/shop_state.h"

namespace quillcart::sandbox {

// A page lists at most this many orders: no order is ever let go, and a
// page of all of them could grow without bound.
inline constexpr std::size_t kOrdersPerPage = 1000;

// The page listing the orders `merchant` holds, oldest first, as the store
// has them (500 when it cannot read them): from order number `from` on, or
// the latest kOrdersPerPage when `from` is 0. With more orders than a page
// holds, buttons for the earlier and later ones post a token from `logins`
// that stands for the password for a short while: the page never holds
// the password.
Answer OrdersPage(const StateStore& store, const std::string& merchant, Logins& logins, std::size_t from = 0);

class RetrievalEndpoint {
 public:
  explicit RetrievalEndpoint(ShopState& shop) : shop_(shop) {}

  // The order list of a merchant, once the password is given: a get-orders
  // post (merchant, password) or the browser's query (m=<Encode64 account>,
  // p=password), or a page button's (merchant, ordertoken); a field "from"
  // names the first order shown. Without the password the login page.
  Answer Post(const Fields& form);

 private:
  ShopState& shop_;
};

}  // namespace quillcart::sandbox
