#pragma once

// What every endpoint of the service works on: the accounts, what the
// merchants uploaded and ordered, and the shoppers' carts. Not thread-safe:
// the service serialises the calls.

#include <string>

#include "sandbox/shop/accounts.h"
#include "sandbox/shop/cart.h"
#include "sandbox/shop/state.h"

namespace quillcart::sandbox {

struct ShopState {
  Accounts accounts;
  State state;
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
