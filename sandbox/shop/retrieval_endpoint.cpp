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

std::string OrdersPage(const State& state, const std::string& number) {
  auto it = state.merchants.find(number);
  std::string html = "<h1>Orders</h1>\n<p>Merchant " + HtmlEscape(number) + "</p>\n";
  if (it == state.merchants.end() || it->second.orders.empty()) {
    html += "<p>No orders.</p>";
  } else {
    for (std::size_t i = 0; i < it->second.orders.size(); ++i) {
      const Order& order = it->second.orders[i];
      html += "<h2>Order " + std::to_string(i + 1) + " (" + HtmlEscape(order.kind) + ")</h2>\n" +
              FieldsTable(order.fields);
      // Purchase posts kept by earlier sandboxes carry their zovkey check.
      if (order.kind == "purchase") html += "<p>" + ZovkeyText(order.zovkey) + "</p>\n";
    }
  }
  return Page("Orders", html);
}

Answer RetrievalEndpoint::Post(const Fields& form) const {
  const std::string number = QueryMerchant(form);
  if (!shop_.LoggedIn(number, QueryPassword(form))) return LoginRefused(kRetrievePath, "getorders");
  Answer answer;
  answer.body = OrdersPage(shop_.state, number);
  return answer;
}

}  // namespace quillcart::sandbox
