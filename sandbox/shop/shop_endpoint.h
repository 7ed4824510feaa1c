#pragma once

// The order endpoint (/o/order.dll): the shop. A purchase post adds to the
// shopper's cart (found by a cookie), a view-cart post shows it, the cart
// page changes it and goes to checkout, and the checkout page's submit
// places the order.

#include <string>

#include "sandbox/shop/answer.h"
#include "sandbox/shop/form.h"
#include "sandbox/shop/shop_state.h"

namespace quillcart::sandbox {

class ShopEndpoint {
 public:
  explicit ShopEndpoint(ShopState& shop) : shop_(shop) {}

  // One shopper post; `cookie_header` is the request's Cookie header and
  // `referer` its Referer (where Continue Shopping leads back to). The
  // answer sets the cart cookie. A placed order is in the answer (new_order,
  // merchant, order) for the caller to keep, with placed_cart, the cart to
  // empty; the cart stays full until ClearCart, once the order is kept.
  Answer Post(const Fields& form, const std::string& cookie_header = {}, const std::string& referer = {});
  // Empties the cart an answer named in placed_cart.
  void ClearCart(const std::string& placed_cart);

 private:
  // Why the cart cannot be ordered as it stands (Totals::refusal), or empty.
  std::string Refusal(const std::string& merchant, const Cart& cart) const;
  Answer CartAnswer(const std::string& merchant, Cart& cart, const std::string& note, int status = 200) const;
  // The merchant's checkout page below the cart's summary; `typed` are put
  // back into its fields and `note` stands above it.
  Answer CheckoutPage(const std::string& merchant, Cart& cart, const Fields& typed, const std::string& note,
                      int status) const;
  Answer PlaceOrder(const std::string& merchant, const std::string& cart_key, Cart& cart, const Fields& form);

  ShopState& shop_;
};

}  // namespace quillcart::sandbox
