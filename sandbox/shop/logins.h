#pragma once

// The merchants' logins: the administrator password compared in constant
// time, runs of wrong passwords slowed, and the short-lived tokens that
// stand for the password on the buttons of the orders pages, so that no
// page carries it.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "sandbox/shop/accounts.h"

namespace quillcart::sandbox {

// After this many wrong passwords for one merchant within the window, every
// login of that merchant is answered "try later" for the pause; after it,
// the right password works again.
inline constexpr std::size_t kMaxWrongLogins = 10;
inline constexpr std::chrono::seconds kWrongLoginWindow{60};
inline constexpr std::chrono::seconds kLoginPause{30};
// How long an orders page's buttons work, and how many such tokens are
// held at once (the oldest goes first).
inline constexpr std::chrono::minutes kOrdersTokenLife{10};
inline constexpr std::size_t kMaxOrdersTokens = 1000;

// Whether `given` is `held`, in a time that does not depend on where they
// first differ.
bool SamePassword(std::string_view given, std::string_view held);

class Logins {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit Logins(Clock clock = [] { return std::chrono::steady_clock::now(); });

  enum class Result { kIn, kRefused, kPaused };
  // Checks `password` for `merchant`, whose account is `account` (null when
  // there is none). kPaused while the merchant's logins are paused, with
  // the seconds left in `retry_after`, whatever the password.
  Result Check(const std::string& merchant, const Account* account, const std::string& password, long& retry_after);

  // A new token that lets the holder list `merchant`'s orders for
  // kOrdersTokenLife.
  std::string IssueOrdersToken(const std::string& merchant);
  // Whether `token` was issued for `merchant` and has not run out.
  bool OrdersTokenValid(const std::string& merchant, const std::string& token);

 private:
  struct Tries {
    std::deque<std::chrono::steady_clock::time_point> wrong;  // within the window
    std::chrono::steady_clock::time_point paused_until{};
  };
  struct Token {
    std::string merchant;
    std::chrono::steady_clock::time_point until;
  };

  Clock clock_;
  std::map<std::string, Tries> tries_;  // known merchants only
  std::map<std::string, Token> tokens_;
  std::deque<std::string> token_order_;  // oldest first
};

}  // namespace quillcart::sandbox
