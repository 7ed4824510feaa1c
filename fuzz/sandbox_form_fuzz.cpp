// Posted forms on any bytes: the form parser, and the shop and
// administration endpoints fed the parsed fields (with a cookie from the
// same bytes). The same bytes are also the merchant's uploaded checkout
// page, which the shop shows around a cart and takes the form as submitted
// from. Each answers; none may crash, and the texts put into pages and
// scripts never carry markup.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sandbox/shop/page.h"
#include "sandbox/shop/sandbox.h"
#include "sandbox/shop/shopper_text.h"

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

  shop.Admin({{"merchant", "1234"}, {"password", "pw"}, {"zovaction", "Accept New Checkout HTML"},
              {"checkouthtml", text}});
  const sb::Answer added = shop.Order({{"merchant", "1234"}, {"additem", "Buy"}, {"sku", "S"}, {"price", "$1"}});
  const std::string cookie = added.set_cookie.substr(0, added.set_cookie.find(';'));
  if (shop.Order({{"merchant", "1234"}, {"zovaction", "checkoutpage"}}, cookie).body.empty()) std::abort();
  sb::Fields submitted = form;
  submitted.emplace_back("checkout", "Go");
  if (shop.Order(submitted, cookie).body.empty()) std::abort();

  if (sb::HtmlEscape(text).find_first_of("<>\"") != std::string::npos) std::abort();
  for (char c : sb::JsString(text)) {
    if (c == '<' || c == '>' || static_cast<unsigned char>(c) >= 0x80) std::abort();
  }

  form.emplace_back("password", "pw");
  shop.Admin(form);
  shop.Retrieve(form);
  return 0;
}
