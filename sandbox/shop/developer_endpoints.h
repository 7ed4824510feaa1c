#pragma once

// The developer endpoints under /sandbox/: what the sandbox holds (secrets
// and shoppers' details masked), the latest shopper posts, and the switch of
// the fault it plays. Plain text.

#include <string_view>

#include "sandbox/http/message.h"
#include "sandbox/shop/answer.h"
#include "sandbox/shop/fault.h"
#include "sandbox/shop/form.h"
#include "sandbox/shop/post_log.h"
#include "sandbox/shop/state.h"
#include "sandbox/shop/state_store.h"

namespace quillcart::sandbox {

class DeveloperEndpoints {
 public:
  DeveloperEndpoints(const StateStore& store, const PostLog& posts, Fault& fault, bool allow_faults)
      : store_(store), posts_(posts), fault_(fault), allow_faults_(allow_faults) {}

  // Whether `path` is one of them.
  static bool Serves(std::string_view path);
  // /sandbox/state: the store's settings and orders as the state text, as
  // MaskedState shows them (500 when it cannot be read); /sandbox/posts:
  // the post log; POST /sandbox/fault with mode=MODE (in the body or the
  // query) sets the fault: 403 unless faults are allowed or when a browser
  // sent it (Origin or Sec-Fetch-Site), 405 for another method, 400 for a
  // mode it does not know (the fault then stays).
  Answer Handle(const HttpRequest& request);

 private:
  const StateStore& store_;
  const PostLog& posts_;
  Fault& fault_;
  bool allow_faults_;
};

// What the state page shows of `held`: private keys as "********", and of
// each order only the items and the amounts; every other field (the
// shopper's name, address, phone, card) as its length, "(12 characters)".
State MaskedState(State held);

}  // namespace quillcart::sandbox
