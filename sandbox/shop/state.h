#pragma once

// What the service holds for each merchant: the uploaded settings and the
// orders, and their text form (the state file of earlier sandboxes, and
// what /sandbox/state shows).

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/shop/form.h"

namespace quillcart::sandbox {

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
  // In the text and in a whole reading of the store; while the sandbox runs
  // the orders stay in its store.
  std::vector<Order> orders;
  // Not in the text: the number the next order appended to it would take.
  std::size_t next_order_index = 0;
};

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
