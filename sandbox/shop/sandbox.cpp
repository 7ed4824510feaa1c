/*
 * Builds the shop's shared ShopState on the heap and serves each request by making a fresh
 * endpoint object over it, so what lasts between calls lives in ShopState. Carts are named by
 * "id:merchant" keys that TakeCart and PutCartBack split before reaching the cart table.
 */
#include "sandbox/shop/sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "sandbox/shop/admin_endpoint.h"
#include "sandbox/shop/front_page_endpoint.h"
#include "sandbox/shop/retrieval_endpoint.h"
#include "sandbox/shop/shop_db.h"
#include "sandbox/shop/shop_endpoint.h"

namespace quillcart::sandbox {

// The caller has already read the settings out of store; no orders are copied here.
Sandbox::Sandbox(Accounts accounts, std::unique_ptr<StateStore> store, State settings)
    : shop_(std::make_unique<ShopState>()) {
  shop_->accounts = std::move(accounts);
  shop_->state = std::move(settings);
  shop_->store = std::move(store);
}

// Copies each merchant's settings and orders into a new store in memory, then keeps only the
// settings in shop_->state.
Sandbox::Sandbox(Accounts accounts, State state) : shop_(std::make_unique<ShopState>()) {
  std::string error;
  std::unique_ptr<ShopDb> db = ShopDb::OpenInMemory(error);
  for (auto& [number, merchant] : state.merchants) {
    // The first failure stops the copy; the error message then aborts below.
    if (!db || !db->SaveSettings(number, merchant, error)) break;
    for (const ::quillcart::sandbox::Order& order : merchant.orders) db->AddOrder(number, order, error);
    // After the copy the orders live only in the store, so state holds settings alone, as with the
    // other constructor.
    merchant.orders.clear();
  }
  if (!db || !error.empty()) {
    // Only memory running out fails a store in memory.
    std::fprintf(stderr, "quillcart-sandbox: %s\n", error.c_str());
    std::abort();
  }
  shop_->accounts = std::move(accounts);
  shop_->state = std::move(state);
  shop_->store = std::move(db);
}

// Each call builds its endpoint anew over *shop_; anything the endpoint object itself holds lasts
// for that call only.
Answer Sandbox::Admin(const Fields& form) { return AdminEndpoint(*shop_).Post(form); }
Answer Sandbox::AdminPage(const Fields& query) { return AdminEndpoint(*shop_).Get(query); }
Answer Sandbox::Order(const Fields& form, const std::string& cookie_header, const std::string& referer) {
  return ShopEndpoint(*shop_).Post(form, cookie_header, referer);
}
Answer Sandbox::Retrieve(const Fields& form) { return RetrievalEndpoint(*shop_).Post(form); }
Answer Sandbox::FrontPage() const { return FrontPageEndpoint(*shop_).Get(); }
void Sandbox::ClearCart(const std::string& placed_cart) { ShopEndpoint(*shop_).ClearCart(placed_cart); }

namespace {

// "id:merchant", as an answer names the cart of its order.
bool SplitCartKey(const std::string& placed_cart, std::string& id, std::string& merchant) {
  const std::size_t colon = placed_cart.find(':');
  // The key is split at the first ':', so "c7:1234" gives id "c7" and merchant "1234"; an empty id
  // or no ':' is refused.
  if (colon == std::string::npos || colon == 0) return false;
  id = placed_cart.substr(0, colon);
  merchant = placed_cart.substr(colon + 1);
  return true;
}

}  // namespace

Cart Sandbox::TakeCart(const std::string& placed_cart) {
  std::string id, merchant;
  // A malformed key yields an empty Cart rather than touching the cart table.
  return SplitCartKey(placed_cart, id, merchant) ? shop_->carts.Take(id, merchant) : Cart();
}

void Sandbox::PutCartBack(const std::string& placed_cart, Cart cart) {
  std::string id, merchant;
  // With a malformed key the cart is dropped.
  if (SplitCartKey(placed_cart, id, merchant)) shop_->carts.Put(id, merchant, std::move(cart));
}

}  // namespace quillcart::sandbox
