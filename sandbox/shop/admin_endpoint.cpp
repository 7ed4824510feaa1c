// The merchant administration endpoint: uploads of the store settings, the
// security record and the checkout page, behind the merchant's password.

#include "sandbox/shop/admin_endpoint.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "sandbox/shop/page.h"
#include "sandbox/shop/retrieval_endpoint.h"
#include "sandbox/shop/split.h"
#include "sandbox/shop/totals.h"

namespace quillcart::sandbox {
namespace {

// UploadShipping takes the last of these as the shipping text, so "shipping" must stay at the end;
// the stored list keeps this order.
constexpr const char* kShippingFields[] = {"discount", "handling", "insurance", "minimum", "shipping"};

// These are the only levels accepted; "encrypt" and "force" also need a non-empty key.
constexpr const char* kLevels[] = {"default", "url", "encrypt", "force"};

// Leaves state_changed unset, so a refused upload is not marked as a change.
Answer Refused(int status, const std::string& message) {
  Answer answer;
  answer.status = status;
  answer.body = Page("Not changed", "<p>" + HtmlEscape(message) + "</p>\n<p>" +
                                        std::string(kNotChangedMarker) + "</p>");
  return answer;
}

// This is the only answer in this file that sets state_changed.
Answer Accepted(const std::string& message) {
  Answer answer;
  answer.body = Page("Changed", "<p>" + HtmlEscape(message) + "</p>\n<p>" +
                                    std::string(kChangedMarker) + "</p>");
  answer.state_changed = true;
  return answer;
}


// A signed 32-bit decimal integer, nothing else.
bool IsColourValue(std::string_view text) {
  // Eleven characters is the longest value in range, "-2147483648".
  if (text.empty() || text.size() > 11) return false;
  std::size_t digits_from = text[0] == '-' ? 1 : 0;
  // A lone "-" has no digits and is refused.
  if (digits_from == text.size()) return false;
  for (std::size_t i = digits_from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // At most 11 digits always fit in a long long. The range check then refuses values such as
  // 9999999999, which pass the length and digit tests.
  const long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
  return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

Answer AdminEndpoint::Post(const Fields& form) {
  const std::string number = FieldValue(form, "merchant");
  bool has_password = false;
  // The password's presence is checked on its own: a missing field gets the login page, while an
  // empty password still goes to Login.
  const std::string password = FieldValue(form, "password", &has_password);
  Answer refusal;
  if (!has_password) return LoginRefused();
  if (!shop_.Login(number, password, refusal)) return refusal;

  const std::string action = FieldValue(form, "zovaction");
  // The two reads look the merchant up without inserting, so they add no entry to the state.
  if (action == "getsecurity") return GetSecurity(number);
  if (action == "getckform") {
    auto it = shop_.state.merchants.find(number);
    return GetCheckoutForm(it == shop_.state.merchants.end() ? nullptr : &it->second);
  }
  if (action == "uploadshipping" || action == "uploadcolors" || action == "uploadsecurity" ||
      action == "Accept New Checkout HTML") {
    // operator[] creates a default entry for a merchant with no state yet, even when the upload is
    // then refused.
    MerchantState& merchant = shop_.state.merchants[number];
    Answer answer = action == "uploadshipping"   ? UploadShipping(merchant, form)
                    : action == "uploadcolors"   ? UploadColors(merchant, form)
                    : action == "uploadsecurity" ? UploadSecurity(number, merchant, form)
                                                 : UploadCheckoutForm(merchant, form);
    // The merchant number is set on refused answers as well as accepted ones.
    answer.merchant = number;
    return answer;
  }
  if (action == "login") return Summary(number);
  if (action.empty()) return Refused(400, "The request names no zovaction.");
  return Refused(400, "Unknown zovaction: " + action);
}

Answer AdminEndpoint::UploadShipping(MerchantState& merchant, const Fields& form) {
  Fields received;
  for (const char* name : kShippingFields) {
    bool present = false;
    // All five fields must be present, though any of them may be empty.
    std::string value = FieldValue(form, name, &present);
    if (!present) return Refused(400, std::string("The field ") + name + " is missing.");
    received.emplace_back(name, std::move(value));
  }
  const std::string& shipping = received.back().second;
  // rfind with position 0 only tests for the prefix, so "~type=" must open the text.
  if (shipping.rfind("~type=", 0) != 0) return Refused(400, "The shipping text does not start with ~type=.");
  // A non-empty text from CommaInSettings refuses the upload with that text. Settings are stored
  // only after every check passes, so a refusal keeps the old ones.
  if (const std::string comma = CommaInSettings(received); !comma.empty()) return Refused(400, comma);
  merchant.shipping = std::move(received);
  return Accepted("Your shipping settings have been saved.");
}

Answer AdminEndpoint::UploadColors(MerchantState& merchant, const Fields& form) {
  bool present = false;
  const std::string colors = FieldValue(form, "colors", &present);
  if (!present) return Refused(400, "The field colors is missing.");
  const std::vector<std::string_view> values = Split(colors, ',');
  // For example, "1,2,3" splits into 3 values and is refused; exactly 28 are needed.
  if (values.size() != 28) {
    return Refused(400, "The colors field holds " + std::to_string(values.size()) + " values, not 28.");
  }
  for (std::string_view value : values) {
    if (!IsColourValue(value)) return Refused(400, "Not a colour value: " + std::string(value));
  }
  // The text is stored exactly as received, once all 28 values have passed.
  merchant.colors = colors;
  merchant.has_colors = true;
  return Accepted("Your color settings have been saved.");
}

Answer AdminEndpoint::GetSecurity(const std::string& number) const {
  auto it = shop_.state.merchants.find(number);
  // With no stored record, the answer still says "registered=yes", with level "default", the key
  // from KeyFor and an empty urlpath.
  const bool stored = it != shop_.state.merchants.end() && it->second.has_security;
  Answer answer;
  answer.content_type = "text/plain; charset=windows-1252";
  // The level stands before the key and the key before the URL root: the
  // client finds each name by its first occurrence anywhere in the record.
  answer.body = "registered=yes\nlevel=" + (stored ? it->second.level : std::string("default")) +
                "\nkey=" + shop_.KeyFor(number) + "\nurlpath=" + (stored ? it->second.urlpath : "") + "\n";
  return answer;
}

Answer AdminEndpoint::UploadSecurity(const std::string& number, MerchantState& merchant, const Fields& form) {
  bool has_level = false, has_key = false, has_url = false;
  const std::string level = FieldValue(form, "security", &has_level);
  const std::string key = FieldValue(form, "encryptkey", &has_key);
  const std::string urlpath = FieldValue(form, "urlpath", &has_url);
  if (!has_level || !has_key || !has_url) {
    return Refused(400, "The fields security, encryptkey and urlpath are all needed.");
  }
  // The level must match one entry of kLevels exactly.
  if (std::none_of(std::begin(kLevels), std::end(kLevels), [&](const char* l) { return level == l; })) {
    return Refused(400, "Unknown security level: " + level);
  }
  if ((level == "encrypt" || level == "force") && key.empty()) {
    return Refused(400, "Encryption needs a private key.");
  }
  if (key.size() > kMaxKeyLength) return Refused(400, "The private key is longer than 255 bytes.");
  const std::string held = shop_.KeyFor(number);
  // If the key already held is "abc", only "abc" is accepted. Both "abd" and an empty key get 409,
  // even at level "default".
  if (!held.empty() && key != held) {
    return Refused(409, "The private key cannot be changed once it is entered.");
  }
  // The four fields change together, and only after every check has passed.
  merchant.has_security = true;
  merchant.level = level;
  merchant.key = key;
  merchant.urlpath = urlpath;
  return Accepted("Your security settings have been saved.");
}

Answer AdminEndpoint::GetCheckoutForm(const MerchantState* merchant) const {
  Answer answer;
  // Without a stored form, the body is left empty under the answer's default status.
  if (merchant && merchant->has_checkout) answer.body = merchant->checkout_html;
  return answer;
}

// The HTML is stored as received, with no check, and an empty value counts as a stored form.
Answer AdminEndpoint::UploadCheckoutForm(MerchantState& merchant, const Fields& form) {
  bool present = false;
  std::string html = FieldValue(form, "checkouthtml", &present);
  if (!present) return Refused(400, "The field checkouthtml is missing.");
  merchant.checkout_html = std::move(html);
  merchant.has_checkout = true;
  return Accepted("Your checkout form has been stored.");
}

// The password comes as "p" in the browser's query, or as "password" from
// the login form; a refused login shows the login page, as a refused post
// does.
Answer AdminEndpoint::Get(const Fields& query) {
  const std::string number = QueryMerchant(query);
  Answer refusal;
  if (!shop_.Login(number, QueryPassword(query), refusal)) return refusal;
  // Only f=getorders selects the orders page; any other f value, or none, gives the summary.
  if (FieldValue(query, "f") == "getorders") return OrdersPage(*shop_.store, number, shop_.logins);
  return Summary(number);
}

Answer AdminEndpoint::Summary(const std::string& number) const {
  auto it = shop_.state.merchants.find(number);
  // A default MerchantState stands in for a merchant with no entry, so the summary never inserts
  // one.
  const MerchantState empty;
  const MerchantState& merchant = it == shop_.state.merchants.end() ? empty : it->second;
  std::string html = "<h1>Merchant administration</h1>\n<p>Account " + HtmlEscape(number) + "</p>\n<ul>\n";
  html += "<li>Shipping settings: " + std::string(merchant.shipping.empty() ? "none" : "uploaded") + "</li>\n";
  html += "<li>Colours: " + (merchant.has_colors ? HtmlEscape(merchant.colors) : "none") + "</li>\n";
  html += "<li>Security level: " + HtmlEscape(merchant.has_security ? merchant.level : "default") + "</li>\n";
  html += "<li>Checkout form: " + std::string(merchant.has_checkout ? "stored" : "none") + "</li>\n";
  std::size_t orders = 0;
  std::string error;
  // A failed order count is shown inside the page, with the escaped error, rather than failing the
  // whole answer.
  html += "<li>Orders: " +
          (shop_.store->CountOrders(number, orders, error) ? std::to_string(orders)
                                                            : "not readable: " + HtmlEscape(error)) +
          "</li>\n</ul>";
  Answer answer;
  answer.body = Page("Merchant administration", html);
  return answer;
}

}  // namespace quillcart::sandbox
