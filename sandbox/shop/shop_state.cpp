#include "sandbox/shop/shop_state.h"

namespace quillcart::sandbox {

const MerchantState* ShopState::Find(const std::string& merchant) const {
  auto it = state.merchants.find(merchant);
  return it == state.merchants.end() ? nullptr : &it->second;
}

std::string ShopState::KeyFor(const std::string& merchant) const {
  const MerchantState* held = Find(merchant);
  if (held && held->has_security) return held->key;
  const Account* account = accounts.Find(merchant);
  return account ? account->key : std::string();
}

bool ShopState::LoggedIn(const std::string& merchant, const std::string& password) const {
  const Account* account = accounts.Find(merchant);
  return account && account->password == password;
}

}  // namespace quillcart::sandbox
