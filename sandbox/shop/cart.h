#pragma once

// Shoppers' carts: what a purchase post adds, and the carts themselves,
// one per shopper, found by a cookie. Carts live in memory only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/shop/totals.h"

namespace quillcart::sandbox {

inline constexpr std::size_t kMaxCartLines = 100;
inline constexpr std::size_t kMaxCarts = 10000;
inline constexpr std::int64_t kMaxQuantity = 100000;  // whole units in one line
inline constexpr const char* kCartCookie = "quillcart_cart";

struct Cart {
  std::vector<CartLine> lines;
  std::size_t shipping_choice = 0;
  std::string continue_url;
  std::uint64_t used = 0;  // when last used, by the carts' own count
};

// A quantity typed by the shopper: more than 0, at most kMaxQuantity, whole
// when `whole_only`. False with a message for the shopper.
bool ParseQuantity(std::string_view text, bool whole_only, std::int64_t& quantity, std::string& message);

// Thousandths as a short decimal: 2000 is "2", 1500 "1.5".
std::string QuantityText(std::int64_t thousandths);

// A purchase post as a cart line: protected fields deciphered with `key`
// and checked against zovkey. False with a message for the shopper when the
// button is refused (a failed check, a value that does not parse).
// `force` asks for protected buttons only.
bool ReadPurchase(const Fields& form, const std::string& key, bool force, CartLine& line, std::string& message);

// Adds the line, or adds its quantity to a line of the same product,
// options and message. False with a message when the cart is full or the
// quantity would grow too large.
bool AddLine(Cart& cart, CartLine line, std::string& message);

// The cart id a Cookie header carries, or the empty text when it carries
// none that is well formed.
std::string CartIdFromCookie(std::string_view cookie_header);

class Carts {
 public:
  // The shopper's cart in a merchant's store; an empty `id` gets a new one.
  // The least recently used cart goes when there are too many: finding it
  // costs no more with a full table than with a few carts.
  Cart& For(std::string& id, const std::string& merchant);
  void Clear(const std::string& id, const std::string& merchant);
  // Takes a cart out (an empty one when there is none), to put it back
  // with Put when what it was taken out for fails.
  Cart Take(const std::string& id, const std::string& merchant);
  void Put(const std::string& id, const std::string& merchant, Cart cart);
  std::size_t size() const { return carts_.size(); }

 private:
  std::map<std::string, Cart> carts_;
  // The carts by when they were last used, so that the least recently used
  // is found without going through them all.
  std::map<std::uint64_t, std::string> by_use_;
  std::uint64_t clock_ = 0;
};

}  // namespace quillcart::sandbox
