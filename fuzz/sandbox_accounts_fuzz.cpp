// Accounts files on any bytes: read or refused with the line named, never
// a crash, never a key beyond the cipher's limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sandbox/shop/accounts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sb = quillcart::sandbox;
  const std::string text(reinterpret_cast<const char*>(data), size);
  sb::Accounts accounts;
  std::string error;
  if (!accounts.LoadText(text, error) && error.rfind("line ", 0) != 0) std::abort();
  for (const std::string& number : accounts.Numbers()) {
    const sb::Account* account = accounts.Find(number);
    if (!account || account->key.size() > sb::kMaxKeyLength || number.empty()) std::abort();
  }
  return 0;
}
