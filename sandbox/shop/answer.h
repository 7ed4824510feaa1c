#pragma once

// What an endpoint answers, before it becomes an HTTP response.

#include <string>

#include "sandbox/shop/endpoints.h"

namespace quillcart::sandbox {

struct Answer {
  int status = 200;
  std::string content_type = "text/html; charset=windows-1252";
  std::string body;
  bool state_changed = false;  // the caller should save the state
  // The merchant whose newest order the caller should append to the state
  // file; the order stands acknowledged only once that has succeeded.
  std::string new_order;
  std::string set_cookie;   // a Set-Cookie header value, or empty
  std::string placed_cart;  // the cart to empty once the order is saved
};

// The login page, with the words every client reads as a refusal; its form
// posts to `action` with `zovaction`.
Answer LoginRefused(const char* action = kAdminPath, const char* zovaction = "login");

// A plain-text answer (the developer endpoints, faults).
Answer PlainText(int status, std::string text);

}  // namespace quillcart::sandbox
