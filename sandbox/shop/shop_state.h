#pragma once

// What every endpoint of the service works on: the accounts, what the
// merchants uploaded, the store that keeps that and their orders, and the
// shoppers' carts. Not thread-safe: the service serialises the calls.

#include <memory>
#include <string>

#include "sandbox/shop/accounts.h"
#include "sandbox/shop/answer.h"
#include "sandbox/shop/logins.h"
#include "sandbox/shop/cart.h"
#include "sandbox/shop/state.h"
#include "sandbox/shop/state_store.h"

namespace quillcart::sandbox {

struct ShopState {
  Accounts accounts;
  State state;  // the merchants' settings; their orders are in the store
  std::unique_ptr<StateStore> store;
  Carts carts;
  Logins logins;

  // What the service holds for `merchant`, or null.
  const MerchantState* Find(const std::string& merchant) const;
  // The private key used for deciphering: the uploaded one, else the
  // account's.
  std::string KeyFor(const std::string& merchant) const;
  // True when the account exists and `password` is its administrator
  // password. Otherwise `refusal` is the answer to give: the login page
  // (posting to `action` with `zovaction`), or the pause after too many
  // wrong passwords.
  bool Login(const std::string& merchant, const std::string& password, Answer& refusal,
             const char* action = kAdminPath, const char* zovaction = "login");
};

}  // namespace quillcart::sandbox
