#pragma once

// Where the service keeps what the merchants uploaded and every order: the
// answer to a change stands only once the store has it. Orders are read
// from it when a page asks, never held in memory. An interface, so that
// tests can put in one that fails. AddOrder may be called from several
// threads at once, and beside the other calls, which come one at a time.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>

#include "sandbox/shop/answer.h"
#include "sandbox/shop/state.h"

namespace quillcart::sandbox {

// As a limit: every order from the first asked for on.
inline constexpr std::size_t kAllOrders = std::numeric_limits<std::size_t>::max();

class StateStore {
 public:
  virtual ~StateStore() = default;
  // Keeps the settings of one merchant (after an upload; its orders stay).
  // False with `error`: nothing of the change is kept, and the caller takes
  // it back.
  virtual bool SaveSettings(const std::string& merchant, const MerchantState& settings, std::string& error) = 0;
  // Keeps an order after the merchant's others. False with `error` when it
  // is not kept. No order is ever let go.
  virtual bool AddOrder(const std::string& merchant, const Order& order, std::string& error) = 0;
  // The merchant's orders oldest first, each with its number (from 1):
  // from number `first` on, at most `limit` of them.
  virtual bool VisitOrders(const std::string& merchant, std::size_t first, std::size_t limit,
                           const std::function<void(std::size_t, const Order&)>& visit, std::string& error) const = 0;
  virtual bool CountOrders(const std::string& merchant, std::size_t& count, std::string& error) const = 0;
  // Every merchant's settings and orders: the state as its text holds it.
  virtual bool ReadAll(State& state, std::string& error) const = 0;
};

// Saves what an answer changed, the settings of the merchant an upload
// changed (KeepUpload) or the order the answer took (KeepOrder). A save that
// fails turns the answer into an error page (500), so that nothing unsaved is
// acknowledged; the caller then takes an upload back out of `state`, or puts
// the order's cart back.
Answer KeepUpload(Answer answer, const State& state, StateStore& store);
Answer KeepOrder(Answer answer, StateStore& store);

}  // namespace quillcart::sandbox
