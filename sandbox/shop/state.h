#pragma once

// What the service holds for each merchant: the uploaded settings and the
// orders, and their text form (the state file's lines).

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/shop/form.h"

namespace quillcart::sandbox {

// The oldest orders go once a merchant holds more than this many, or more
// than this many bytes of them.
inline constexpr std::size_t kMaxOrdersPerMerchant = 1000;
inline constexpr std::size_t kMaxOrderBytesPerMerchant = 16u * 1024 * 1024;

// What the order endpoint received, deciphered.
struct Order {
  std::string kind;    // "purchase" or "checkout"
  std::string zovkey;  // "match", "mismatch", "absent" or "no key"
  Fields fields;       // deciphered values
};

// What the service holds for one merchant.
struct MerchantState {
  Fields shipping;  // discount, handling, insurance, minimum, shipping texts
  std::string colors;
  bool has_colors = false;
  bool has_security = false;
  std::string level = "default";
  std::string key;
  std::string urlpath;
  bool has_checkout = false;
  std::string checkout_html;
  std::vector<Order> orders;
  // Not kept in the file: the bytes the orders hold, and the number the next
  // appended order takes in the file (orders numbered before it may have
  // gone at the bounds).
  std::size_t order_bytes = 0;
  std::size_t next_order_index = 0;
};

// Names and values of an order, counted for the bound above.
std::size_t OrderBytes(const Order& order);
// Lets the oldest orders go until the merchant is within the bounds.
void KeepOrdersBounded(MerchantState& merchant);

struct State {
  std::map<std::string, MerchantState> merchants;
};

// The state as lines "KEY=VALUE": KEY is parts joined by "/", each part and
// the value form-urlencoded. Parsing refuses lines it does not know.
std::string SerializeState(const State& state);
// The lines of one order numbered `index` in the file.
std::string OrderLines(const std::string& merchant, std::size_t index, const Order& order);
bool ParseState(std::string_view text, State& state, std::string& error);
// Writes the file whole or not at all (a temporary file renamed over it),
// readable by its owner only.
bool SaveStateFile(const std::string& path, const State& state, std::string& error);
// A missing file gives the empty state and true.
bool LoadStateFile(const std::string& path, State& state, std::string& error);

}  // namespace quillcart::sandbox
