#pragma once

// Where the service keeps its state: the answer to a change stands only once
// the store has it. An interface, so that tests can put in one that fails.

#include <string>

#include "sandbox/shop/answer.h"
#include "sandbox/shop/state.h"

namespace quillcart::sandbox {

class StateStore {
 public:
  virtual ~StateStore() = default;
  // Keeps the whole state (after an upload). False with `error`: nothing
  // of the change is kept, and the caller takes it back.
  virtual bool Rewrite(State& state, std::string& error) = 0;
  // Keeps the newest order of `merchant`. False with `error` when nothing
  // of it is kept; the caller then takes it back out of `state`.
  virtual bool AppendOrder(State& state, const std::string& merchant, std::string& error) = 0;
  // Puts what was kept on the disk.
  virtual void Sync() = 0;
};

// Saves what an answer changed: a changed state is rewritten, a new order
// appended. A save that fails turns the answer into an error page (500), so
// that nothing unsaved is acknowledged; an order that could not be appended
// leaves `state` again. A null store saves nothing.
Answer Persist(Answer answer, State& state, StateStore* store);

}  // namespace quillcart::sandbox
