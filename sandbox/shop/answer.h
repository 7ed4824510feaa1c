#pragma once

// What an endpoint answers, before it becomes an HTTP response.

#include <string>
#include <utility>
#include <vector>

#include "sandbox/shop/endpoints.h"
#include "sandbox/shop/state.h"

namespace quillcart::sandbox {

struct Answer {
  int status = 200;
  std::string content_type = "text/html; charset=windows-1252";
  std::string body;
  // What the caller keeps before the answer stands: the settings of
  // `merchant` that an upload changed, or the order `merchant` took.
  bool state_changed = false;
  bool new_order = false;
  std::string merchant;
  Order order;
  std::string set_cookie;   // a Set-Cookie header value, or empty
  std::vector<std::pair<std::string, std::string>> headers;  // more header lines
  std::string placed_cart;  // the cart to empty once the order is kept
};

// The login page, with the words every client reads as a refusal; its form
// posts to `action` with `zovaction`.
Answer LoginRefused(const char* action = kAdminPath, const char* zovaction = "login");

// The answer while a merchant's logins are paused after too many wrong
// passwords: 429 with Retry-After, and the not-changed marker, so that an
// upload is seen as refused.
Answer LoginPaused(long retry_after_seconds);

// A plain-text answer (the developer endpoints, faults).
Answer PlainText(int status, std::string text);

}  // namespace quillcart::sandbox
