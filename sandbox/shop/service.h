#pragma once

// The service behind the HTTP server: routes each request to its endpoint,
// plays the fault in force, keeps the post log, and holds the two rules that
// keep what was answered and what was saved the same: an administration
// change that cannot be saved is taken back, and a cart is emptied only
// once its order is saved. Thread-safe: one lock around the shop.

#include <functional>
#include <memory>
#include <mutex>

#include "sandbox/http/message.h"
#include "sandbox/shop/fault.h"
#include "sandbox/shop/post_log.h"
#include "sandbox/shop/sandbox.h"
#include "sandbox/shop/state_store.h"

namespace quillcart::sandbox {

class Service {
 public:
  // `store` may be null: nothing is kept beyond the process.
  Service(Sandbox sandbox, std::unique_ptr<StateStore> store, Fault fault = {});

  // How a delay fault waits: `pause(ms)` should return early when the
  // server stops. By default it sleeps.
  void SetPause(std::function<void(long)> pause);

  // The answer to one request; never throws for what a client sends.
  HttpResponse Handle(const HttpRequest& request);

  // Puts what the store holds on the disk (at the end of a run).
  void Sync();
  // A copy of the shop's state, taken under the lock.
  State StateCopy() const;

 private:
  // The fault in force as the answer, or false to go on to the endpoint.
  bool PlayFault(const HttpRequest& request, HttpResponse& response);

  mutable std::mutex mutex_;  // guards everything below
  Sandbox sandbox_;
  std::unique_ptr<StateStore> store_;
  Fault fault_;
  PostLog posts_;
  std::function<void(long)> pause_;
};

}  // namespace quillcart::sandbox
