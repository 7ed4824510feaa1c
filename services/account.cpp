#include "services/account.h"

#include "services/store.h"

namespace quillcart {

std::string AccountNumberProblem(const std::string& number) {
  if (number.empty()) return "the merchant account number is empty";
  if (number.size() > 255) return "the merchant account number is longer than 255 characters";
  for (char c : number) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\') return "the merchant account number may not hold a backslash";
    if (u < 0x20 || u == 0x7F) return "the merchant account number may not hold a control character";
  }
  return {};
}

long SetCurrentAccount(const std::string& number, const std::string& name) {
  if (!AccountNumberProblem(number).empty()) return kStatusInvalidParameter;
  if (long status = WriteProductValue("CurrentSerial", number); status != kStatusOk) return status;
  return WriteProductValue("CurrentCompany", name);
}

}  // namespace quillcart
