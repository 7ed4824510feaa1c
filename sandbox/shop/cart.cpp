/*
 * Turns a posted purchase button into a cart line and keeps the shoppers' carts. ReadPurchase
 * deciphers and checks the button's fields, then reads product, price, weight, flags, quantity and
 * options before CheckLine judges the finished line; AddLine merges it into a cart or appends it.
 * Carts keeps every cart in a map keyed by "id:merchant" beside a map from a use counter to that
 * key. For, Take, Put and Clear each update both maps, so the first entry of by_use_ names the
 * least recently used cart.
 */
#include "sandbox/shop/cart.h"

#include <algorithm>
#include <random>
#include <set>

#include "sandbox/shop/protection.h"
#include "services/button_check.h"
#include "services/text_ops.h"

namespace quillcart::sandbox {
namespace {

bool Yes(const std::string& value) { return value == "yes"; }

// Four random 32-bit words, eight hex digits each with the low nibble first, give 32 characters,
// the length CartIdFromCookie requires.
std::string NewCartId() {
  static std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j, word >>= 4) id += digits[word & 15];
  }
  return id;
}

bool IsOptionField(const std::string& name) {
  constexpr std::string_view prefix = "zov_prodoptions";
  // True only for the prefix followed by one or more digits and nothing else: "zov_prodoptions2"
  // matches, "zov_prodoptions" and "zov_prodoptions2a" do not.
  return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Example: 2500 gives "2" and a fraction of 500, padded to "500" and stripped to "5", so "2.5";
// 1050 gives "1.05".
std::string QuantityText(std::int64_t thousandths) {
  std::string text = std::to_string(thousandths / 1000);
  std::int64_t fraction = thousandths % 1000;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction < 0 ? -fraction : fraction);
  digits.insert(0, 3 - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

bool ParseQuantity(std::string_view text, bool whole_only, std::int64_t& quantity, std::string& message) {
  // From here on the value is handled as thousandths: the limit is kMaxQuantity * 1000, and
  // whole_only refuses anything not a multiple of 1000.
  const auto parsed = ParseScaled(text, 3);
  // Digits too many to hold are a quantity past the limit, not a mistake.
  const bool digits = text.find_first_not_of("0123456789.") == std::string_view::npos &&
                      std::count(text.begin(), text.end(), '.') <= 1 &&
                      text.find_first_of("0123456789") != std::string_view::npos;
  // Text that still fails to parse gets the limit message instead of the not-a-number one when it
  // holds only digits, at most one dot and at least one digit.
  if (!parsed && digits) {
    message = "The quantity may be at most " + std::to_string(kMaxQuantity) + ".";
    return false;
  }
  if (!parsed) {
    message = "The quantity \"" + std::string(text) + "\" is not a number." + CommaNote(text);
    return false;
  }
  if (*parsed <= 0) {
    message = "The quantity must be more than 0.";
    return false;
  }
  if (*parsed > kMaxQuantity * 1000) {
    message = "The quantity may be at most " + std::to_string(kMaxQuantity) + ".";
    return false;
  }
  if (whole_only && *parsed % 1000 != 0) {
    message = "This product is sold in whole quantities only.";
    return false;
  }
  quantity = *parsed;
  return true;
}

bool ReadPurchase(const Fields& form, const std::string& key, bool force, CartLine& line, std::string& message) {
  Fields plain;
  bool any_protected = false, has_zovkey = false;
  std::string zovkey;
  std::set<std::string> guarded_names;  // folded, as the check sums them
  std::string doubled, left_plain;
  // Every field is deciphered, and zovkey is set apart so that the check sums only the other
  // fields. Guarded names are tracked folded in case, so "Price" and "price" count as one field.
  for (const auto& [name, value] : form) {
    const std::string folded = FoldCase(name);
    const bool guarded = folded == "zovkey" || IsProtectedFieldName(folded) || IsOptionField(folded);
    // A second value under a guarded name could stand in for the one the
    // check covers ("price=0.01" before the button's own price).
    if (guarded && !guarded_names.insert(folded).second && doubled.empty()) doubled = name;
    bool was_protected = false;
    std::string deciphered = Decipher(key, value, &was_protected);
    any_protected = any_protected || was_protected;
    // An empty guarded value is let through here; any other plain guarded value is refused below
    // if the button turns out to be protected.
    if (guarded && !was_protected && !value.empty() && left_plain.empty()) left_plain = name;
    if (folded == "zovkey") {
      has_zovkey = true;
      zovkey = std::move(deciphered);
      continue;
    }
    plain.emplace_back(name, std::move(deciphered));
  }
  if (!doubled.empty()) {
    message = "This button has been altered: its field " + doubled + " is sent twice.";
    return false;
  }
  // The order of these checks picks the message: a doubled field, then a missing key, a plain
  // guarded field, protected fields without zovkey, a failed sum, and last the demand for
  // protected buttons.
  const bool protected_button = any_protected || has_zovkey;
  if (protected_button && key.empty()) {
    message = "This button's protected fields cannot be read: the store holds no private key.";
    return false;
  }
  // Options are outside the zovkey sum, and a plain zovkey or price could be
  // worked out by anyone: on a protected button each must be enciphered.
  if (protected_button && !left_plain.empty()) {
    message = "This button has been altered: its field " + left_plain + " is not enciphered as the rest.";
    return false;
  }
  if (any_protected && !has_zovkey) {
    message = "This button's protected fields come without their check: it has been altered.";
    return false;
  }
  if (has_zovkey && zovkey != ProtectionSumBytes(plain)) {
    message = "This button has been altered: its protected fields fail their check.";
    return false;
  }
  if (force && !has_zovkey) {
    message = "This store takes protected buttons only.";
    return false;
  }

  line = CartLine();
  line.sku = FieldValue(plain, "sku");
  line.description = FieldValue(plain, "description");
  // Either a sku or a description is enough to name the product.
  if (line.sku.empty() && line.description.empty()) {
    message = "The button names no product (no sku or description).";
    return false;
  }
  const std::string price = FieldValue(plain, "price");
  const auto parsed_price = Money::Parse(price);
  // A negative price is refused just as one that does not parse.
  if (!parsed_price || parsed_price->cents() < 0) {
    message = NotAnAmount("price", price);
    return false;
  }
  line.price = *parsed_price;
  bool present = false;
  const std::string weight = FieldValue(plain, "weight", &present);
  // A weight field sent empty counts as no weight and leaves the line's default.
  if (present && !weight.empty()) {
    const auto parsed_weight = ParseScaled(weight, 3);
    if (!parsed_weight || *parsed_weight < 0) {
      message = "The weight \"" + weight + "\" is not a number." + CommaNote(weight);
      return false;
    }
    line.weight = *parsed_weight;
  }
  line.ship_free = Yes(FieldValue(plain, "ship_free"));
  // Taxable unless the button says "no"; the other flags are set only by the exact value "yes".
  line.taxable = FieldValue(plain, "taxable") != "no";
  line.no_minimum = Yes(FieldValue(plain, "zov_minimumquantity"));
  line.whole_only = Yes(FieldValue(plain, "zov_disallowfractionalquantity"));
  line.breaks = FieldValue(plain, "quantity");
  line.message = FieldValue(plain, "personalize");

  const std::string lock = FieldValue(plain, "quantity_lock", &present);
  // quantity_lock wins over zov_quantity_input and also marks the line locked; with neither field
  // the quantity is 1.
  std::string quantity = "1";
  if (present) {
    line.locked = true;
    quantity = lock;
  } else {
    const std::string typed = FieldValue(plain, "zov_quantity_input", &present);
    if (present) quantity = typed;
  }
  if (!ParseQuantity(quantity, line.whole_only, line.quantity, message)) return false;

  // Options are read from the deciphered fields in posted order. Each adds its amount to the
  // line's adjustment and its label to a "; " list, so "+2;Large;3" then "-1;Red;1" give options
  // "Large; Red".
  for (const auto& [name, value] : plain) {
    if (!IsOptionField(name)) continue;
    // "+2;Large;3": the adjustment, the label and its place in the group.
    const std::size_t first = value.find(';');
    const std::size_t second = first == std::string::npos ? first : value.find(';', first + 1);
    const auto adjustment = first == std::string::npos ? std::nullopt : Money::Parse(value.substr(0, first));
    // An option needs two semicolons and an amount before the first; the part after the second
    // semicolon is not read.
    if (second == std::string::npos || !adjustment) {
      message = "The option \"" + value + "\" is not understood." + CommaNote(value.substr(0, first));
      return false;
    }
    line.adjustment += *adjustment;
    if (!line.options.empty()) line.options += "; ";
    line.options += value.substr(first + 1, second - first - 1);
  }
  // CheckLine has the last word on the finished line.
  return CheckLine(line, message);
}

bool AddLine(Cart& cart, CartLine line, std::string& message) {
  // Lines merge only when product, options, message, price and adjustment all match; a difference
  // in any one makes a separate line.
  for (CartLine& held : cart.lines) {
    if (held.sku == line.sku && held.description == line.description && held.options == line.options &&
        held.message == line.message && held.price == line.price && held.adjustment == line.adjustment) {
      // The new line's quantity is dropped and the call still succeeds.
      if (held.locked) return true;  // a locked quantity stays as it is
      // The limit is checked before adding, so a refused merge leaves the held quantity as it was.
      if (held.quantity + line.quantity > kMaxQuantity * 1000) {
        message = "The quantity may be at most " + std::to_string(kMaxQuantity) + ".";
        return false;
      }
      held.quantity += line.quantity;
      return true;
    }
  }
  // The line limit applies only to new lines; merging into a held line never reaches it.
  if (cart.lines.size() >= kMaxCartLines) {
    message = "The cart holds " + std::to_string(kMaxCartLines) + " lines, as many as it can.";
    return false;
  }
  cart.lines.push_back(std::move(line));
  return true;
}

std::string CartIdFromCookie(std::string_view header) {
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find(';', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view pair = header.substr(start, end - start);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == kCartCookie) {
      const std::string_view id = pair.substr(equals + 1);
      // Only 32 lowercase hex characters, the shape NewCartId makes, are accepted; a malformed
      // value is passed over and later pairs are still searched.
      if (id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
          })) {
        return std::string(id);
      }
    }
    start = end + 1;
  }
  return {};
}

Cart& Carts::For(std::string& id, const std::string& merchant) {
  // An empty id is filled in place, so the caller learns the id to send back in the cookie.
  if (id.empty()) id = NewCartId();
  const std::string key = id + ":" + merchant;
  auto it = carts_.find(key);
  if (it == carts_.end()) {
    // At kMaxCarts a new cart first evicts the cart named by by_use_'s first entry, the smallest
    // counter and so the least recently used.
    if (carts_.size() >= kMaxCarts && !by_use_.empty()) {
      carts_.erase(by_use_.begin()->second);
      by_use_.erase(by_use_.begin());
    }
    it = carts_.emplace(key, Cart()).first;
  } else {
    // A reused cart's old counter entry goes before it gets a new one, keeping one entry per cart.
    by_use_.erase(it->second.used);
  }
  // Each use takes the next counter value, so counters are unique and can serve as by_use_'s keys.
  it->second.used = ++clock_;
  by_use_.emplace(it->second.used, key);
  return it->second;
}

Cart Carts::Take(const std::string& id, const std::string& merchant) {
  auto it = carts_.find(id + ":" + merchant);
  if (it == carts_.end()) return Cart();
  Cart cart = std::move(it->second);
  // Its by_use_ entry leaves with it; Put gives the cart a place again.
  by_use_.erase(cart.used);
  carts_.erase(it);
  return cart;
}

void Carts::Put(const std::string& id, const std::string& merchant, Cart cart) {
  std::string key = id;
  // For finds or makes the slot and gives it a fresh counter; it gets a copy of id, so the
  // caller's id stays as given.
  Cart& slot = For(key, merchant);
  // The taken cart's counter was removed from by_use_ by Take; keeping it would leave the slot out
  // of step with by_use_.
  cart.used = slot.used;  // its place in the order of use is the slot's
  slot = std::move(cart);
}

void Carts::Clear(const std::string& id, const std::string& merchant) {
  auto it = carts_.find(id + ":" + merchant);
  if (it == carts_.end()) return;
  // Both maps lose the cart together.
  by_use_.erase(it->second.used);
  carts_.erase(it);
}

}  // namespace quillcart::sandbox
