// The front page: what the sandbox is, its endpoints and its accounts.

#include "sandbox/shop/front_page_endpoint.h"

#include "sandbox/shop/page.h"
#include "services/encodings.h"
#include "services/http_client.h"

namespace quillcart::sandbox {

// Builds one list item per account number, in the order Numbers() returns them. In the links each
// number goes through UrlEncode and then HtmlEscape; in the shown text it goes through HtmlEscape
// only. With no accounts, the list is empty.
Answer FrontPageEndpoint::Get() const {
  std::string accounts;
  for (const std::string& number : shop_.accounts.Numbers()) {
    const std::string encoded = HtmlEscape(UrlEncode(number));
    // Ampersands inside href are written "&amp;", which the browser reads as "&". The orders link
    // carries m as Encode64 of the number, the form QueryMerchant falls back to, and an empty p,
    // so no password appears on the page.
    accounts += "<li>Merchant " + HtmlEscape(number) + ": <a href=\"" + kOrderPath + "?merchant=" + encoded +
                "&amp;zovaction=viewshopcart\">the cart</a>, <a href=\"" + kRetrievePath + "?m=" +
                HtmlEscape(UrlEncode(Encode64(number))) + "&amp;p=&amp;f=getorders&amp;\">the orders</a></li>\n";
  }
  Answer answer;
  // The first piece is wrapped in std::string because the text before it is a string literal, and
  // literal plus const char* does not compile. The rest of the chain then appends onto a
  // std::string.
  answer.body = Page(
      "Quillcart sandbox",
      "<h1>Quillcart sandbox</h1>\n<p>A local stand-in for the hosted shopping-cart service, for trying a shop "
      "before it goes live. It runs on this computer only; nothing is charged or shipped.</p>\n"
      "<h2>Endpoints</h2>\n<ul>\n"
      "<li><code>" + std::string(kOrderPath) + "</code>: purchase, view-cart and checkout posts (the shop)</li>\n"
      "<li><code>" + kRetrievePath + "</code>: the merchant's orders, after the merchant's password</li>\n"
      "<li><code>" + kAdminPath + "</code>: merchant administration (uploads of settings, colours, security "
      "and the checkout page)</li>\n"
      "<li><code>/sandbox/state</code>: what the sandbox holds (secrets masked); <code>/sandbox/fault</code>: faults for tests (POST, with <code>--allow-faults</code>); "
      "<code>/sandbox/posts</code>: the latest shopper posts as received</li>\n"
      "</ul>\n<h2>Accounts</h2>\n<ul>\n" + accounts + "</ul>");
  return answer;
}

}  // namespace quillcart::sandbox
