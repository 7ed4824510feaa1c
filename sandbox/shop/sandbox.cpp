#include "sandbox/shop/sandbox.h"

#include <utility>

#include "sandbox/shop/admin_endpoint.h"
#include "sandbox/shop/front_page_endpoint.h"
#include "sandbox/shop/retrieval_endpoint.h"
#include "sandbox/shop/shop_endpoint.h"

namespace quillcart::sandbox {

Sandbox::Sandbox(Accounts accounts, State state) : shop_(std::make_unique<ShopState>()) {
  shop_->accounts = std::move(accounts);
  shop_->state = std::move(state);
}

Answer Sandbox::Admin(const Fields& form) { return AdminEndpoint(*shop_).Post(form); }
Answer Sandbox::AdminPage(const Fields& query) { return AdminEndpoint(*shop_).Get(query); }
Answer Sandbox::Order(const Fields& form, const std::string& cookie_header) {
  return ShopEndpoint(*shop_).Post(form, cookie_header);
}
Answer Sandbox::Retrieve(const Fields& form) { return RetrievalEndpoint(*shop_).Post(form); }
Answer Sandbox::FrontPage() const { return FrontPageEndpoint(*shop_).Get(); }
void Sandbox::ClearCart(const std::string& placed_cart) { ShopEndpoint(*shop_).ClearCart(placed_cart); }

}  // namespace quillcart::sandbox
