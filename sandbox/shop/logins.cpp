/*
 * Keeps per-merchant records of wrong passwords and a table of orders tokens, both timed by the
 * injected clock. Check pauses a merchant once kMaxWrongLogins wrong passwords fall within
 * kWrongLoginWindow. IssueOrdersToken and OrdersTokenValid share tokens_ and token_order_, the
 * latter holding the issued tokens in issue order so the oldest can be dropped first.
 */
#include "sandbox/shop/logins.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace quillcart::sandbox {

bool SamePassword(std::string_view given, std::string_view held) {
  // Every byte of the longer text is looked at; the lengths are folded in.
  const std::size_t length = std::max(given.size(), held.size());
  // Texts of different lengths already differ here: the zero padding would otherwise make "abc"
  // equal "abc\0".
  unsigned difference = given.size() == held.size() ? 0u : 1u;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    const unsigned char b = i < held.size() ? static_cast<unsigned char>(held[i]) : 0;
    difference |= static_cast<unsigned>(a ^ b);
  }
  return difference == 0;
}

Logins::Logins(Clock clock) : clock_(std::move(clock)) {}

Logins::Result Logins::Check(const std::string& merchant, const Account* account, const std::string& password,
                             long& retry_after) {
  retry_after = 0;
  // This returns before tries_ is touched, so unknown merchant names add no entry.
  if (!account) return Result::kRefused;  // no account, nothing to guess
  const auto now = clock_();
  Tries& tries = tries_[merchant];
  if (now < tries.paused_until) {
    // The wait is rounded up, so 0.2 s left is reported as 1 second, never 0.
    retry_after = static_cast<long>(
        std::chrono::ceil<std::chrono::seconds>(tries.paused_until - now).count());
    return Result::kPaused;
  }
  if (SamePassword(password, account->password)) {
    tries.wrong.clear();
    return Result::kIn;
  }
  while (!tries.wrong.empty() && now - tries.wrong.front() >= kWrongLoginWindow) tries.wrong.pop_front();
  tries.wrong.push_back(now);
  if (tries.wrong.size() >= kMaxWrongLogins) {
    tries.wrong.clear();
    tries.paused_until = now + kLoginPause;
  }
  return Result::kRefused;
}

std::string Logins::IssueOrdersToken(const std::string& merchant) {
  static std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string token;
  // Four 32-bit words give eight hex digits each: 32 characters.
  for (int i = 0; i < 4; ++i) {  // 128 bits
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j, word >>= 4) token += digits[word & 15];
  }
  // Tokens run out in the order they were issued: the first ones go when
  // they have run out, or to make room.
  const auto now = clock_();
  // With one token life and a steady clock, the front of token_order_ runs out first. The loop
  // stops at the first live token once the table is below kMaxOrdersTokens.
  while (!token_order_.empty() &&
         (tokens_.size() >= kMaxOrdersTokens || tokens_.at(token_order_.front()).until <= now)) {
    tokens_.erase(token_order_.front());
    token_order_.pop_front();
  }
  tokens_[token] = {merchant, now + kOrdersTokenLife};
  token_order_.push_back(token);
  return token;
}

bool Logins::OrdersTokenValid(const std::string& merchant, const std::string& token) {
  auto it = tokens_.find(token);
  if (it == tokens_.end()) return false;
  // The merchant must match, so one merchant's token never opens another's. A check does not use a
  // token up: it keeps working until it runs out.
  return clock_() < it->second.until && it->second.merchant == merchant;
}

}  // namespace quillcart::sandbox
