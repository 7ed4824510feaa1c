#pragma once

// The service behind the HTTP server: routes each request to its endpoint,
// plays the fault in force, keeps the post log, and holds the two rules that
// keep what was answered and what was saved the same: an administration
// change that cannot be saved is taken back, and a cart is emptied only
// once its order is saved. Each is in the sandbox's store before its answer
// goes. Thread-safe: one lock around the shop; an order is kept outside it,
// so that orders that come together share one sync.

#include <functional>
#include <memory>
#include <mutex>

#include "sandbox/http/message.h"
#include "sandbox/shop/fault.h"
#include "sandbox/shop/post_log.h"
#include "sandbox/shop/sandbox.h"

namespace quillcart::sandbox {

class Service {
 public:
  // `fault` is played from the start; the fault switch
  // (/sandbox/fault) works only when `allow_faults`, so that no page a
  // browser opens can make the shop fail.
  explicit Service(Sandbox sandbox, Fault fault = {}, bool allow_faults = false);

  // How a delay fault waits: `pause(ms)` should return early when the
  // server stops. By default it sleeps.
  void SetPause(std::function<void(long)> pause);

  // The answer to one request; never throws for what a client sends.
  HttpResponse Handle(const HttpRequest& request);

  // What the shop holds, settings and orders, read under the lock (empty
  // when the store cannot be read).
  State StateCopy() const;

 private:
  // The fault in force as the answer, or false to go on to the endpoint.
  bool PlayFault(const HttpRequest& request, HttpResponse& response);

  mutable std::mutex mutex_;  // guards everything below
  Sandbox sandbox_;
  Fault fault_;
  bool allow_faults_;
  PostLog posts_;
  std::function<void(long)> pause_;
};

}  // namespace quillcart::sandbox
