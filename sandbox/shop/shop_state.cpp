/*
 * Answers lookups on the shared shop state: what a merchant holds, which key deciphers for them,
 * and whether an administrator login passes, with the answer to send when it does not.
 */
#include "sandbox/shop/shop_state.h"

namespace quillcart::sandbox {

const MerchantState* ShopState::Find(const std::string& merchant) const {
  auto it = state.merchants.find(merchant);
  return it == state.merchants.end() ? nullptr : &it->second;
}

std::string ShopState::KeyFor(const std::string& merchant) const {
  const MerchantState* held = Find(merchant);
  // Uploaded settings without security leave the key unused, so the account's key is taken; with
  // neither, the key is empty.
  if (held && held->has_security) return held->key;
  const Account* account = accounts.Find(merchant);
  return account ? account->key : std::string();
}

bool ShopState::Login(const std::string& merchant, const std::string& password, Answer& refusal, const char* action,
                      const char* zovaction) {
  long retry_after = 0;
  switch (logins.Check(merchant, accounts.Find(merchant), password, retry_after)) {
    case Logins::Result::kIn:
      return true;
    case Logins::Result::kPaused:
      refusal = LoginPaused(retry_after);
      return false;
    case Logins::Result::kRefused:
      break;
  }
  // Reached for kRefused and for any result the switch does not name.
  refusal = LoginRefused(action, zovaction);
  return false;
}

}  // namespace quillcart::sandbox
