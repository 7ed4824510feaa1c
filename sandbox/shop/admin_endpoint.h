#pragma once

// The merchant administration endpoint (/a/admin.dll).

#include <string>

#include "sandbox/shop/answer.h"
#include "sandbox/shop/form.h"
#include "sandbox/shop/shop_state.h"

namespace quillcart::sandbox {

class AdminEndpoint {
 public:
  explicit AdminEndpoint(ShopState& shop) : shop_(shop) {}

  // The administration form post (merchant, password, zovaction, ...). An
  // accepted upload changes the state and says so (state_changed, with the
  // merchant, for the caller to keep); a
  // refused one changes nothing and carries the not-changed marker; a wrong
  // password gives the login page.
  Answer Post(const Fields& form);
  // The administration page a browser opens (?m=<Encode64 account>&p=&f=);
  // with f=getorders the merchant's orders. Without the password the login
  // page.
  Answer Get(const Fields& query);

 private:
  Answer Summary(const std::string& number) const;
  Answer UploadShipping(MerchantState& merchant, const Fields& form);
  Answer UploadColors(MerchantState& merchant, const Fields& form);
  Answer GetSecurity(const std::string& number) const;
  Answer UploadSecurity(const std::string& number, MerchantState& merchant, const Fields& form);
  Answer GetCheckoutForm(const MerchantState* merchant) const;
  Answer UploadCheckoutForm(MerchantState& merchant, const Fields& form);

  ShopState& shop_;
};

}  // namespace quillcart::sandbox
