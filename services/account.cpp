#include "services/account.h"

#include "services/store.h"

namespace quillcart {
namespace {

bool IsControl(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

}  // namespace

std::string AccountNumberProblem(const std::string& number) {
  if (number.empty()) return "the merchant account number is empty";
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

long SetCurrentAccount(const std::string& number, const std::string& name) {
  if (!AccountNumberProblem(number).empty() || !AccountNameProblem(name).empty())
    return kStatusInvalidParameter;
  if (long status = WriteProductValue("CurrentSerial", number); status != kStatusOk) return status;
  return WriteProductValue("CurrentCompany", name);
}

}  // namespace quillcart
