#pragma once

// Choosing the current merchant account.

#include <string>

namespace quillcart {

// The number without its leading and trailing spaces, as it is stored.
std::string TrimAccountNumber(const std::string& number);

// Empty when `number` (trimmed) can name a merchant account; otherwise the reason it
// cannot. The number becomes a key name and the value of the buttons' hidden
// field `merchant`, so it may not be empty, may not hold a backslash, a
// double quote or a control character, and is at most 255 bytes.
std::string AccountNumberProblem(const std::string& number);

// Empty when `name` can be the merchant name; otherwise the reason it cannot.
// The name is the value of the buttons' hidden field `merchantname`, so it
// may not hold a double quote or a control character. It may be empty.
std::string AccountNameProblem(const std::string& name);

// Makes the account current: writes `CurrentSerial` (the number trimmed) and
// `CurrentCompany`.
// Returns the store's status (0 on success). A refused number or name writes
// nothing and returns kStatusInvalidParameter.
long SetCurrentAccount(const std::string& number, const std::string& name);

}  // namespace quillcart
