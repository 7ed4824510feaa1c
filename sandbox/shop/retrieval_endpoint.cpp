// The order retrieval endpoint: the merchant's orders, behind the password.

#include "sandbox/shop/retrieval_endpoint.h"

#include <string>

#include "sandbox/shop/page.h"

namespace quillcart::sandbox {
namespace {

std::string FieldsTable(const Fields& fields) {
  std::string html = "<table border=\"1\">\n<tr><th>field</th><th>value</th></tr>\n";
  for (const auto& [name, value] : fields) {
    html += "<tr><td>" + HtmlEscape(name) + "</td><td>" + HtmlEscape(value) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

std::string ZovkeyText(const std::string& check) {
  if (check == "match") return "zovkey matches";
  if (check == "mismatch") return "zovkey does not match";
  if (check == "no key") return "no private key to decipher the protected fields";
  return "no zovkey";
}

}  // namespace

Answer OrdersPage(const StateStore& store, const std::string& number) {
  std::string html = "<h1>Orders</h1>\n<p>Merchant " + HtmlEscape(number) + "</p>\n";
  std::size_t shown = 0;
  std::string error;
  const bool read = store.VisitOrders(
      number,
      [&](std::size_t n, const Order& order) {
        html += "<h2>Order " + std::to_string(n) + " (" + HtmlEscape(order.kind) + ")</h2>\n" +
                FieldsTable(order.fields);
        // Purchase posts kept by earlier sandboxes carry their zovkey check.
        if (order.kind == "purchase") html += "<p>" + ZovkeyText(order.zovkey) + "</p>\n";
        shown = n;
      },
      error);
  Answer answer;
  if (!read) {
    answer.status = 500;
    html += "<p>The orders cannot be read: " + HtmlEscape(error) + "</p>";
  } else if (shown == 0) {
    html += "<p>No orders.</p>";
  }
  answer.body = Page("Orders", html);
  return answer;
}

Answer RetrievalEndpoint::Post(const Fields& form) const {
  const std::string number = QueryMerchant(form);
  if (!shop_.LoggedIn(number, QueryPassword(form))) return LoginRefused(kRetrievePath, "getorders");
  return OrdersPage(*shop_.store, number);
}

}  // namespace quillcart::sandbox
