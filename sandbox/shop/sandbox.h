#pragma once

// The shop as a whole: the endpoints of the hosted service over one shared
// state, without HTTP and without saving (see Service for both; the
// endpoints read the orders from the store). Texts are
// Windows-1252 bytes. Not thread-safe: the caller serialises the calls.

#include <memory>
#include <string>

#include "sandbox/shop/accounts.h"
#include "sandbox/shop/answer.h"
#include "sandbox/shop/form.h"
#include "sandbox/shop/shop_state.h"
#include "sandbox/shop/state.h"

namespace quillcart::sandbox {

class Sandbox {
 public:
  // Settings and orders kept by `store`, whose settings the caller has read
  // into `settings`.
  Sandbox(Accounts accounts, std::unique_ptr<StateStore> store, State settings);
  // `state` (settings and orders) in a store in memory, gone with the
  // object: for a sandbox given no state file, and for tests.
  Sandbox(Accounts accounts, State state);

  // The administration form post (merchant, password, zovaction, ...).
  Answer Admin(const Fields& form);
  // The administration page a browser opens (?m=<Encode64 account>&p=&f=).
  Answer AdminPage(const Fields& query);
  // A shopper's post to the shop (see ShopEndpoint).
  Answer Order(const Fields& form, const std::string& cookie_header = {}, const std::string& referer = {});
  // The order list of a merchant, once the password is given.
  Answer Retrieve(const Fields& form);
  // What the sandbox is, its endpoints and accounts.
  Answer FrontPage() const;
  // Empties a cart once its order is saved.
  void ClearCart(const std::string& placed_cart);
  // Sets aside the cart of an order being kept (so that a second submit of
  // it finds it empty), and puts it back when the order is not kept.
  Cart TakeCart(const std::string& placed_cart);
  void PutCartBack(const std::string& placed_cart, Cart cart);

  // The private key used for deciphering: the uploaded one, else the
  // account's.
  std::string KeyFor(const std::string& merchant) const { return shop_->KeyFor(merchant); }

  // The merchants' settings (their orders are in the store).
  const State& state() const { return shop_->state; }
  State& mutable_state() { return shop_->state; }
  StateStore& store() const { return *shop_->store; }
  const ShopState& shop() const { return *shop_; }

 private:
  // On the heap, so that a moved Sandbox keeps its carts where the
  // endpoints find them.
  std::unique_ptr<ShopState> shop_;
};

}  // namespace quillcart::sandbox
