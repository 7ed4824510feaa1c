#pragma once

// Choosing the current merchant account.

#include <string>

namespace quillcart {

// Empty when `number` can name a merchant account; otherwise the reason it
// cannot. The number becomes a key name, so it may not be empty, may not
// hold a backslash or a control character, and is at most 255 bytes.
std::string AccountNumberProblem(const std::string& number);

// Makes the account current: writes `CurrentSerial` and `CurrentCompany`.
// Returns the store's status (0 on success). A refused number writes
// nothing and returns kStatusInvalidParameter.
long SetCurrentAccount(const std::string& number, const std::string& name);

}  // namespace quillcart
