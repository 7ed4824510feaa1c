#pragma once

// What every endpoint of the service works on: the accounts, what the
// merchants uploaded, the store that keeps that and their orders, and the
// shoppers' carts. Not thread-safe: the service serialises the calls.

#include <memory>
#include <string>

#include "sandbox/shop/accounts.h"
#include "sandbox/shop/cart.h"
#include "sandbox/shop/state.h"
#include "sandbox/shop/state_store.h"

namespace quillcart::sandbox {

struct ShopState {
  Accounts accounts;
  State state;  // the merchants' settings; their orders are in the store
  std::unique_ptr<StateStore> store;
  Carts carts;

  // What the service holds for `merchant`, or null.
  const MerchantState* Find(const std::string& merchant) const;
  // The private key used for deciphering: the uploaded one, else the
  // account's.
  std::string KeyFor(const std::string& merchant) const;
  // The account exists and `password` is its administrator password.
  bool LoggedIn(const std::string& merchant, const std::string& password) const;
};

}  // namespace quillcart::sandbox
