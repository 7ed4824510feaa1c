// Posted forms and request heads on any bytes: the form parser, a request
// head, and the shop and administration endpoints fed the parsed fields
// (with a cookie from the same bytes). Each answers; none may crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sandbox/http/server.h"
#include "sandbox/shop/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  namespace sb = quillcart::sandbox;

  sb::HttpRequest request;
  std::size_t length = 0;
  std::string message;
  const int status = sb::ParseRequestHead(text, sb::HttpLimits(), request, length, message);
  if (status != 0 && message.empty()) std::abort();
  if (status == 0 && length > sb::HttpLimits().max_body) std::abort();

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
