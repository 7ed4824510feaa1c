// The order retrieval endpoint: the merchant's orders, behind the password.

#include "sandbox/shop/retrieval_endpoint.h"

#include <algorithm>
#include <string>

#include "sandbox/shop/money.h"
#include "sandbox/shop/page.h"

namespace quillcart::sandbox {
namespace {

// Both names and values come from a stored post, so each cell is escaped; numeric references in
// them stay as typed characters.
std::string FieldsTable(const Fields& fields) {
  std::string html = "<table border=\"1\">\n<tr><th scope=\"col\">field</th><th scope=\"col\">value</th></tr>\n";
  for (const auto& [name, value] : fields) {
    html += "<tr><td>" + HtmlEscape(name) + "</td><td>" + HtmlEscape(value) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

// Names the hidden field that carries the paging token; PageButton writes it and Post reads it
// back.
constexpr const char* kOrdersTokenField = "ordertoken";

std::string ZovkeyText(const std::string& check) {
  if (check == "match") return "zovkey matches";
  if (check == "mismatch") return "zovkey does not match";
  if (check == "no key") return "no private key to decipher the protected fields";
  // Any other check text, including an empty one, reads as no zovkey.
  return "no zovkey";
}

// A button that lists the orders from number `from` on.
std::string PageButton(const std::string& number, const std::string& token, std::size_t from,
                       const char* caption) {
  // The form carries the account and a token but never the password, so the next page is reached
  // through Logins alone.
  return "<form method=\"POST\" action=\"" + std::string(kRetrievePath) + "\">\n" +
         "<input type=\"hidden\" name=\"merchant\" value=\"" + HtmlEscape(number) + "\">\n" +
         "<input type=\"hidden\" name=\"" + kOrdersTokenField + "\" value=\"" + HtmlEscape(token) + "\">\n" +
         "<input type=\"hidden\" name=\"zovaction\" value=\"getorders\">\n" +
         "<input type=\"hidden\" name=\"from\" value=\"" + std::to_string(from) + "\">\n" +
         "<input type=\"submit\" value=\"" + caption + "\">\n</form>\n";
}

// The login page of the order list, the account filled in; it says the
// login was wrong only when a password was given.
Answer OrdersLogin(const std::string& number, bool refused) {
  std::string html = "<h1>Merchant Login</h1>\n";
  // With refused set, the page also carries the incorrect-login marker that clients look for.
  if (refused) html += "<p role=\"alert\"><b>" + std::string(kIncorrectLoginMarker) + "</b></p>\n";
  html += "<form method=\"POST\" action=\"" + std::string(kRetrievePath) + "\">\n<p><label for=\"merchant\">" +
          kSerialPromptMarker + "</label> <input type=\"text\" id=\"merchant\" name=\"merchant\" value=\"" +
          HtmlEscape(number) + "\"></p>\n<p><label for=\"password\">Password:</label> "
          "<input type=\"password\" id=\"password\" name=\"password\"></p>\n"
          "<input type=\"hidden\" name=\"zovaction\" value=\"getorders\">\n"
          "<input type=\"submit\" value=\"Login\">\n</form>";
  Answer answer;
  answer.body = Page("Merchant Login", html);
  return answer;
}

}  // namespace

Answer OrdersPage(const StateStore& store, const std::string& number, Logins& logins, std::size_t from) {
  std::string html = "<h1>Orders</h1>\n<p>Merchant " + HtmlEscape(number) + "</p>\n";
  std::size_t count = 0, shown = 0;
  std::string error;
  bool read = store.CountOrders(number, count, error);
  std::size_t first = 1;
  // Paging starts only when the count was read and exceeds one page; otherwise first stays 1 and
  // all orders are listed without buttons or a token.
  if (read && count > kOrdersPerPage) {
    // With count 2500 and from 0: first 1501, last 2500, earlier button from 501, no later button.
    // With from 1200: orders 1200 to 2199, earlier from 200, later from 2200. A from past the end
    // is clamped to count, showing just the last order.
    first = from == 0 ? count - kOrdersPerPage + 1 : std::min(from, count);
    const std::size_t last = std::min(count, first + kOrdersPerPage - 1);
    html += "<p>Orders " + std::to_string(first) + " to " + std::to_string(last) + " of " + std::to_string(count) +
            ".</p>\n";
    // A token is issued only when buttons are drawn, and both buttons share it.
    const std::string token = logins.IssueOrdersToken(number);
    if (first > 1) {
      // The earlier page starts one page back, or at 1 when fewer than a page of orders lie before
      // first.
      html += PageButton(number, token, first > kOrdersPerPage ? first - kOrdersPerPage : 1, "Earlier orders");
    }
    if (last < count) html += PageButton(number, token, last + 1, "Later orders");
  }
  // Orders are read only when counting succeeded; a failure in either call leaves its message in
  // error for the 500 page below.
  read = read && store.VisitOrders(
      number, first, kOrdersPerPage,
      [&](std::size_t n, const Order& order) {
        html += "<h2>Order " + std::to_string(n) + " (" + HtmlEscape(order.kind) + ")</h2>\n" +
                FieldsTable(order.fields);
        // Purchase posts kept by earlier sandboxes carry their zovkey check.
        if (order.kind == "purchase") html += "<p>" + ZovkeyText(order.zovkey) + "</p>\n";
        // shown records the last order number visited, so it stays 0 when the store holds no
        // orders in the range.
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

Answer RetrievalEndpoint::Post(const Fields& form) {
  const std::string number = QueryMerchant(form);
  bool has_token = false;
  const std::string token = FieldValue(form, kOrdersTokenField, &has_token);
  bool password_given = false;
  FieldValue(form, "password", &password_given);
  // A "password" field counts even when empty; a browser query's "p" counts only when non-empty.
  password_given = password_given || !FieldValue(form, "p").empty();
  // The token is checked first, so a post carrying both a token and a password is judged by the
  // token alone.
  if (has_token) {
    // A token that ran out asks for the password again.
    if (!shop_.logins.OrdersTokenValid(number, token)) return OrdersLogin(number, true);
  } else if (!password_given) {
    // A get-orders button sends the account only: its first answer is the
    // login form, not a refusal, and no wrong login is counted.
    return OrdersLogin(number, false);
  } else {
    Answer refusal;
    if (!shop_.Login(number, QueryPassword(form), refusal, kRetrievePath, "getorders")) {
      // A 429 from Login is returned as it is, so a rate limit is not turned into a login form.
      return refusal.status == 429 ? refusal : OrdersLogin(number, true);
    }
  }
  // When ParseScaled yields nothing or a value not above 0, from becomes 0 and the latest page is
  // shown.
  const auto from = ParseScaled(FieldValue(form, "from"), 0);
  return OrdersPage(*shop_.store, number, shop_.logins, from && *from > 0 ? static_cast<std::size_t>(*from) : 0);
}

}  // namespace quillcart::sandbox
