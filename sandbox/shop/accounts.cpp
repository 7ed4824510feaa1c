/*
 * Keeps merchant accounts in a map keyed by account number and answers lookups on it. LoadFile
 * checks the path with stat, reads the whole file and hands the text to LoadText. LoadText parses
 * it line by line and stores each account through Add, so a number that appears again replaces the
 * earlier entry. Numbers returns the keys in the map's sorted order.
 */
#include "sandbox/shop/accounts.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "sandbox/shop/split.h"

namespace quillcart::sandbox {

bool Accounts::Add(const std::string& merchant, const Account& account) {
  if (merchant.empty()) return false;
  accounts_[merchant] = account;
  return true;
}

bool Accounts::LoadText(std::string_view text, std::string& error) {
  int number = 0;
  for (std::string_view line : Split(text, '\n')) {
    ++number;
    // Drops a trailing carriage return so files with CRLF line ends parse the same way.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t first = line.find(':');
    // A colon at position 0 means an empty merchant number; it is refused here with a line number
    // rather than dropped silently by Add.
    if (first == std::string_view::npos || first == 0) {
      error = "line " + std::to_string(number) + ": expected merchant:password[:key]";
      return false;
    }
    const std::size_t second = line.find(':', first + 1);
    Account account;
    // For "1234:pw:k", first is 4 and second is 7, so the length is 7-4-1 = 2, giving "pw". With
    // no second colon, a length of npos takes the rest of the line.
    account.password = std::string(line.substr(first + 1, second == std::string_view::npos
                                                               ? second
                                                               : second - first - 1));
    if (second != std::string_view::npos) account.key = std::string(line.substr(second + 1));
    if (account.key.size() > kMaxKeyLength) {
      error = "line " + std::to_string(number) + ": the key is longer than 255 bytes";
      return false;
    }
    Add(std::string(line.substr(0, first)), account);
  }
  return true;
}

bool Accounts::LoadFile(const std::string& path, std::string& error) {
  struct stat info {};
  // A path that stat cannot reach falls through to the ifstream check and is reported as "cannot
  // read".
  if (::stat(path.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size > kMaxAccountsFile)) {
    error = path + (S_ISDIR(info.st_mode) ? " is a folder, not an accounts file"
                                          : " is not a regular file of at most 16 MB");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!LoadText(text.str(), error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::vector<std::string> Accounts::Numbers() const {
  std::vector<std::string> numbers;
  for (const auto& [number, account] : accounts_) numbers.push_back(number);
  return numbers;
}

const Account* Accounts::Find(const std::string& merchant) const {
  auto it = accounts_.find(merchant);
  return it == accounts_.end() ? nullptr : &it->second;
}

}  // namespace quillcart::sandbox
