#pragma once

// The merchant accounts the service knows: number, administrator password
// and the private key it already holds.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillcart::sandbox {

// The longest private key RC4 takes.
inline constexpr std::size_t kMaxKeyLength = 255;
inline constexpr long kMaxAccountsFile = 16L * 1024 * 1024;

struct Account {
  std::string password;
  std::string key;  // the private key the service already holds; may be empty
};

// Merchant accounts by account number.
class Accounts {
 public:
  // Adds or replaces an account; false (nothing added) for an empty number.
  bool Add(const std::string& merchant, const Account& account);
  // Reads lines "merchant:password" or "merchant:password:key" (the password
  // holds no ":"); blank lines and lines starting with "#" are skipped. On a
  // bad line or an unreadable file returns false with `error` set; accounts
  // read before it stay.
  bool LoadFile(const std::string& path, std::string& error);
  bool LoadText(std::string_view text, std::string& error);
  const Account* Find(const std::string& merchant) const;
  bool empty() const { return accounts_.empty(); }
  std::vector<std::string> Numbers() const;

 private:
  std::map<std::string, Account> accounts_;
};

}  // namespace quillcart::sandbox
