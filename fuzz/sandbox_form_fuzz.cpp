// Posted forms on any bytes: the form parser, and the shop and
// administration endpoints fed the parsed fields (with a cookie from the
// same bytes). Each answers; none may crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sandbox/shop/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  namespace sb = quillcart::sandbox;

  // A fresh shop for each input, so that one input's orders do not slow the next.
  sb::Accounts accounts;
  accounts.Add("1234", {"pw", "Key"});
  sb::Sandbox shop(std::move(accounts), sb::State());
  sb::Fields form = sb::ParseForm(text);
  form.emplace_back("merchant", "1234");
  if (shop.Order(form, text.substr(0, 80)).body.empty()) std::abort();
  if (shop.Order(form, text.substr(0, 80)).body.empty()) std::abort();
  form.emplace_back("password", "pw");
  shop.Admin(form);
  shop.Retrieve(form);
  return 0;
}
