#pragma once

// The local sandbox of the hosted service: the logic behind its three
// endpoints (merchant administration, order, order retrieval), kept apart
// from the HTTP wiring so that it can be tested without a socket. Texts are
// Windows-1252 bytes; every received value that goes into a page is
// HTML-escaped.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/text_ops.h"

namespace quillcart::sandbox {

// Markers the client reads in administration answers.
inline constexpr const char* kChangedMarker = "Your Checkout HTML Has Been Changed";
inline constexpr const char* kNotChangedMarker = "Your Checkout HTML Has Not Been Changed";
inline constexpr const char* kIncorrectLoginMarker = "Incorrect Login.";
inline constexpr const char* kSerialPromptMarker = "Please Enter your Serial Number:";

// Paths of the three endpoints.
inline constexpr const char* kOrderPath = "/o/order.dll";
inline constexpr const char* kRetrievePath = "/g/getorders.dll";
inline constexpr const char* kAdminPath = "/a/admin.dll";

// The longest private key RC4 takes.
inline constexpr std::size_t kMaxKeyLength = 255;

// Name=value pairs in the order received; a name may repeat.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Decodes an application/x-www-form-urlencoded text ("a=1&b=x+y%21"): "+" is
// a space, "%" and two hex digits a byte; a "%" not followed by two hex
// digits stays as it is. A pair without "=" has the empty value; empty pairs
// are skipped. Never fails.
Fields ParseForm(std::string_view text);
std::string FormDecode(std::string_view text);

// The value of the first field named `name`, or the empty text; `present`
// tells whether there was one.
std::string FieldValue(const Fields& fields, std::string_view name, bool* present = nullptr);

// The account number a request names: the field merchant, else the
// browser's m = Encode64 (account).
std::string QueryMerchant(const Fields& fields);
// The password a request gives: the field password, else the browser's p.
std::string QueryPassword(const Fields& fields);

// & < > " ' as character references (the core's own).
using quillcart::HtmlEscape;

struct Account {
  std::string password;
  std::string key;  // the private key the service already holds; may be empty
};

inline constexpr long kMaxAccountsFile = 16L * 1024 * 1024;

// Merchant accounts by account number.
class Accounts {
 public:
  // Adds or replaces an account; false (nothing added) for an empty number.
  bool Add(const std::string& merchant, const Account& account);
  // Reads lines "merchant:password" or "merchant:password:key" (the password
  // holds no ":"); blank lines and lines starting with "#" are skipped. On a
  // bad line or an unreadable file returns false with `error` set; accounts
  // read before it stay.
  bool LoadFile(const std::string& path, std::string& error);
  bool LoadText(std::string_view text, std::string& error);
  const Account* Find(const std::string& merchant) const;
  bool empty() const { return accounts_.empty(); }
  std::vector<std::string> Numbers() const;

 private:
  std::map<std::string, Account> accounts_;
};

// What the order endpoint received, deciphered.
struct Order {
  std::string kind;    // "purchase" or "checkout"
  std::string zovkey;  // "match", "mismatch", "absent" or "no key"
  Fields fields;       // deciphered values
};

// What the service holds for one merchant.
struct MerchantState {
  Fields shipping;  // discount, handling, insurance, minimum, shipping texts
  std::string colors;
  bool has_colors = false;
  bool has_security = false;
  std::string level = "default";
  std::string key;
  std::string urlpath;
  bool has_checkout = false;
  std::string checkout_html;
  // In the text format and in a whole reading of the state; while the
  // sandbox runs its orders stay in the shop's database.
  std::vector<Order> orders;
  // Not in the text: the number the next order appended to it would take.
  std::size_t next_order_index = 0;
};

struct State {
  std::map<std::string, MerchantState> merchants;
};

// The text format of the state (an earlier sandbox kept its state so; the
// sandbox shows what it holds so): lines "KEY=VALUE": KEY is parts joined by "/", each part and
// the value form-urlencoded. Parsing refuses lines it does not know.
std::string SerializeState(const State& state);
// The lines of one order numbered `index` in the file.
std::string OrderLines(const std::string& merchant, std::size_t index, const Order& order);
bool ParseState(std::string_view text, State& state, std::string& error);
// Writes the file whole or not at all (a temporary file renamed over it),
// readable by its owner only.
bool SaveStateFile(const std::string& path, const State& state, std::string& error);
// A missing file gives the empty state and true.
bool LoadStateFile(const std::string& path, State& state, std::string& error);

// A protected field value ("~" + base 64 of the RC4 text) deciphered with
// `key`. A value without "~" is returned as it is; `was_protected` tells.
std::string Decipher(const std::string& key, const std::string& value, bool* was_protected = nullptr);

// The fault a test asks for.
struct Fault {
  enum class Kind { kNone, kDelay, kHang, kClose, kNotFound, kLarge };
  Kind kind = Kind::kNone;
  long value = 0;  // delay in milliseconds, or the body size in bytes
};
inline constexpr long kMaxFaultDelayMs = 600000;
inline constexpr long kMaxLargeBody = 64L * 1024 * 1024;

// "none", "delay:MS", "hang", "close", "404", "large:N". False for anything
// else (and for values beyond the limits above).
bool ParseFault(std::string_view text, Fault& fault);
std::string FaultText(const Fault& fault);

// An answer of the sandbox.
struct Answer {
  int status = 200;
  std::string content_type = "text/html; charset=windows-1252";
  std::string body;
  bool state_changed = false;  // an upload changed the settings (and they are saved)
  std::string set_cookie;      // a Set-Cookie header value, or empty
};

class Carts;
class ShopDb;
struct Cart;
struct Totals;

// The endpoints' logic. Not thread-safe: the wiring serialises the calls.
// What an answer acknowledges (an upload taken, an order received) is in the
// database before the answer is made; what could not be saved is answered
// with an error page and taken back.
class Sandbox {
 public:
  // Settings and orders in `db`, whose settings the caller has read into
  // `settings`.
  Sandbox(Accounts accounts, std::unique_ptr<ShopDb> db, State settings);
  // `state` (settings and orders) in a database in memory, for a sandbox
  // given no state file.
  Sandbox(Accounts accounts, State state);
  Sandbox(Sandbox&&) noexcept;
  Sandbox& operator=(Sandbox&&) noexcept;
  ~Sandbox();

  // The administration form post (merchant, password, zovaction, ...).
  Answer Admin(const Fields& form);
  // The administration page a browser opens (?m=<Encode64 account>&p=&f=).
  Answer AdminPage(const Fields& query);
  // The shop: a purchase post adds to the shopper's cart (found by the
  // cookie in `cookie_header`), a view-cart post shows it, the cart page
  // changes it and goes to checkout, and the checkout page's submit stores
  // the order and then empties the cart.
  Answer Order(const Fields& form, const std::string& cookie_header = {});
  // The order list of a merchant, once the password is given: a get-orders
  // post (merchant, password) or the browser's query (m=<Encode64 account>,
  // p=password). Without it the login page.
  Answer Retrieve(const Fields& form);
  // What the sandbox is, its endpoints and accounts.
  Answer FrontPage() const;

  // The private key used for deciphering: the uploaded one, else the
  // account's.
  std::string KeyFor(const std::string& merchant) const;

  // The merchants' settings (without their orders).
  const State& state() const { return state_; }
  // Settings and every order, read from the database.
  bool Held(State& state, std::string& error) const;

 private:
  // The login form posts to `action` with `zovaction`.
  Answer LoginRefused(const char* action = kAdminPath, const char* zovaction = "login") const;
  Answer AdminSummary(const std::string& number) const;
  Answer UploadShipping(MerchantState& merchant, const Fields& form);
  Answer UploadColors(MerchantState& merchant, const Fields& form);
  Answer GetSecurity(const std::string& number) const;
  Answer UploadSecurity(const std::string& number, MerchantState& merchant, const Fields& form);
  Answer GetCheckoutForm(const MerchantState* merchant) const;
  Answer UploadCheckoutForm(MerchantState& merchant, const Fields& form);
  Answer OrdersPage(const std::string& merchant) const;
  bool LoggedIn(const std::string& merchant, const std::string& password) const;
  Answer CartAnswer(const std::string& merchant, Cart& cart, const std::string& note, int status = 200) const;
  Answer CheckoutPage(const std::string& merchant, Cart& cart) const;
  Answer PlaceOrder(const std::string& merchant, const std::string& cart_id, Cart& cart, const Fields& form);

  Accounts accounts_;
  State state_;
  std::unique_ptr<ShopDb> db_;
  std::unique_ptr<Carts> carts_;
};

// A small HTML page; `title` and `body_html` are put in as they are.
std::string Page(const std::string& title, const std::string& body_html);

}  // namespace quillcart::sandbox
