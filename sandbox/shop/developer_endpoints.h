#pragma once

// The developer endpoints under /sandbox/: what the sandbox holds, the
// latest shopper posts, and the fault it plays. Plain text.

#include <string_view>

#include "sandbox/shop/answer.h"
#include "sandbox/shop/fault.h"
#include "sandbox/shop/form.h"
#include "sandbox/shop/post_log.h"
#include "sandbox/shop/state.h"
#include "sandbox/shop/state_store.h"

namespace quillcart::sandbox {

class DeveloperEndpoints {
 public:
  DeveloperEndpoints(const StateStore& store, const PostLog& posts, Fault& fault)
      : store_(store), posts_(posts), fault_(fault) {}

  // Whether `path` is one of them.
  static bool Serves(std::string_view path);
  // GET /sandbox/state: the store's settings and orders as the state text
  // (500 when it cannot be read); /sandbox/posts: the post
  // log; /sandbox/fault?mode=MODE sets the fault (400 for a mode it does
  // not know, the fault then stays).
  Answer Get(std::string_view path, const Fields& query);

 private:
  const StateStore& store_;
  const PostLog& posts_;
  Fault& fault_;
};

}  // namespace quillcart::sandbox
