/*
 * Validates and stores the current merchant account number and name. SetCurrentAccount trims the
 * typed number and refuses it unless both AccountNumberProblem and AccountNameProblem return
 * empty. It then writes CurrentSerial before CurrentCompany, so a failed first write returns its
 * status and leaves the company untouched.
 */
#include "services/account.h"

#include "services/store.h"

namespace quillcart {
namespace {

bool IsControl(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Bytes 0x00 to 0x1F and DEL count as control characters; bytes from 0x80 up pass, so UTF-8 text
  // is allowed.
  return u < 0x20 || u == 0x7F;
}

}  // namespace

std::string TrimAccountNumber(const std::string& number) {
  const std::size_t from = number.find_first_not_of(' ');
  if (from == std::string::npos) return std::string();
  // Only the space is trimmed, not tabs: for "  A1 " the first non-space is at 2 and the last at
  // 3, so substr(2, 2) yields "A1".
  return number.substr(from, number.find_last_not_of(' ') - from + 1);
}

std::string AccountNumberProblem(const std::string& typed) {
  const std::string number = TrimAccountNumber(typed);
  if (number.empty()) return "the merchant account number is empty";
  // The limit counts bytes of the trimmed number, not characters.
  if (number.size() > 255) return "the merchant account number is longer than 255 characters";
  for (char c : number) {
    if (c == '\\') return "the merchant account number may not hold a backslash";
    // The number is written into button markup as an attribute value.
    if (c == '"') return "the merchant account number may not hold a double quote";
    if (IsControl(c)) return "the merchant account number may not hold a control character";
  }
  return {};
}

std::string AccountNameProblem(const std::string& name) {
  for (char c : name) {
    if (c == '"') return "the merchant name may not hold a double quote";
    if (IsControl(c)) return "the merchant name may not hold a control character";
  }
  return {};
}

long SetCurrentAccount(const std::string& typed, const std::string& name) {
  // Blanks around a pasted number would become part of the key name and of
  // every button's merchant field.
  const std::string number = TrimAccountNumber(typed);
  if (!AccountNumberProblem(number).empty() || !AccountNameProblem(name).empty())
    return kStatusInvalidParameter;
  if (long status = WriteProductValue("CurrentSerial", number); status != kStatusOk) return status;
  return WriteProductValue("CurrentCompany", name);
}

}  // namespace quillcart
