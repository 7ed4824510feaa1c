/*
 * Holds the sandbox's plumbing: form-urlencoded decoding and field lookup, the accounts file, the
 * state text format and its files, fault settings, and the administration endpoint. The state
 * format is one "key=value" line per setting, with '/'-joined encoded keys under "m/<merchant>";
 * SerializeState writes it, ParseState reads it back, and the two file functions wrap them. Admin
 * checks the password, dispatches on zovaction, and saves a changed merchant's settings through
 * db_, restoring them when the save fails. KeyFor supplies the private key that GetSecurity
 * reports and UploadSecurity holds fixed.
 */
#include "sandbox/shop/sandbox_core.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "services/encodings.h"
#include "services/http_client.h"
#include "sandbox/shop/cart.h"
#include "sandbox/shop/shop_db.h"

namespace quillcart::sandbox {
namespace {

// The -1 lets FormDecode leave a malformed escape such as "%zz" as it stands.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Always yields at least one part: empty text gives one empty part, "a,,b" gives "a", "", "b", and
// a trailing separator adds an empty last part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    // When no separator is left, substr with npos takes the rest of the text.
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// The order matters: UploadShipping reads the last received value as the shipping text, so
// "shipping" must stay last.
constexpr const char* kShippingFields[] = {"discount", "handling", "insurance", "minimum", "shipping"};

constexpr const char* kLevels[] = {"default", "url", "encrypt", "force"};

// Unlike Accepted it leaves state_changed alone, so Admin saves nothing after a refusal.
Answer Refused(int status, const std::string& message) {
  Answer answer;
  answer.status = status;
  answer.body = Page("Not changed", "<p>" + HtmlEscape(message) + "</p>\n<p>" +
                                        std::string(kNotChangedMarker) + "</p>");
  return answer;
}

Answer Accepted(const std::string& message) {
  Answer answer;
  answer.body = Page("Changed", "<p>" + HtmlEscape(message) + "</p>\n<p>" +
                                    std::string(kChangedMarker) + "</p>");
  // This flag is what makes Admin save the merchant's settings.
  answer.state_changed = true;
  return answer;
}


// A signed 32-bit decimal integer, nothing else.
bool IsColourValue(std::string_view text) {
  // "-2147483648" is 11 bytes, the longest valid text; the cap also keeps strtoll far from
  // overflow.
  if (text.empty() || text.size() > 11) return false;
  std::size_t digits_from = text[0] == '-' ? 1 : 0;
  // A lone "-" has no digits and is refused.
  if (digits_from == text.size()) return false;
  for (std::size_t i = digits_from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
  // Catches ten-digit values such as "2147483648" that pass the digit check but lie outside the
  // 32-bit range.
  return value >= INT32_MIN && value <= INT32_MAX;
}

// Each part is UrlEncoded before joining with '/'; ParseState splits on '/' first and FormDecodes
// each part after.
std::string Join(std::initializer_list<std::string> parts) {
  std::string key;
  for (const std::string& part : parts) {
    if (!key.empty()) key += '/';
    key += UrlEncode(part);
  }
  return key;
}

// The key is taken as already encoded (by Join); only the value is encoded here.
void Line(std::string& out, const std::string& key, const std::string& value) {
  out += key;
  out += '=';
  out += UrlEncode(value);
  out += '\n';
}

}  // namespace

// '+' becomes a space and "%XX" a byte only when two hex digits follow; "a%2Bb+c" gives "a+b c",
// while "%4" and "%zz" stay as they are.
std::string FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      // Any byte can come out, NUL included; nothing here checks the character set.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Empty pairs such as in "a=1&&b=2" are skipped; a name without '=' gets an empty value, and only
// the first '=' splits, so "k=a=b" gives value "a=b". Order and duplicate names are kept.
Fields ParseForm(std::string_view text) {
  Fields fields;
  for (std::string_view pair : Split(text, '&')) {
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      fields.emplace_back(FormDecode(pair), std::string());
    } else {
      fields.emplace_back(FormDecode(pair.substr(0, equals)), FormDecode(pair.substr(equals + 1)));
    }
  }
  return fields;
}

// The first field of that name wins; present tells an empty value apart from a missing field.
std::string FieldValue(const Fields& fields, std::string_view name, bool* present) {
  for (const auto& [field, value] : fields) {
    if (field == name) {
      if (present) *present = true;
      return value;
    }
  }
  if (present) *present = false;
  return {};
}

std::string Page(const std::string& title, const std::string& body_html) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\"><title>" + title +
         "</title></head>\n<body>\n" + body_html + "\n</body></html>\n";
}

// A "merchant" field wins even when empty; otherwise the browser's "m" is base 64 decoded.
std::string QueryMerchant(const Fields& fields) {
  bool present = false;
  std::string merchant = FieldValue(fields, "merchant", &present);
  if (present) return merchant;
  return Decode64(FieldValue(fields, "m"));
}

// As with the merchant, a present "password" wins even when empty, else "p" is used.
std::string QueryPassword(const Fields& fields) {
  bool present = false;
  std::string password = FieldValue(fields, "password", &present);
  return present ? password : FieldValue(fields, "p");
}

// ---- accounts ----

bool Accounts::Add(const std::string& merchant, const Account& account) {
  // A repeated merchant replaces the earlier account.
  if (merchant.empty()) return false;
  accounts_[merchant] = account;
  return true;
}

// Reads lines "merchant:password[:key]"; only the first two colons split, so "1234:pw:ab:cd" gives
// password "pw" and key "ab:cd". The password may be empty. On error, the line number counted
// includes blank and comment lines.
bool Accounts::LoadText(std::string_view text, std::string& error) {
  int number = 0;
  for (std::string_view line : Split(text, '\n')) {
    ++number;
    // Lets a file with CRLF endings read the same as one with LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos || first == 0) {
      error = "line " + std::to_string(number) + ": expected merchant:password[:key]";
      return false;
    }
    const std::size_t second = line.find(':', first + 1);
    Account account;
    account.password = std::string(line.substr(first + 1, second == std::string_view::npos
                                                               ? second
                                                               : second - first - 1));
    // Without a second colon the key stays empty.
    if (second != std::string_view::npos) account.key = std::string(line.substr(second + 1));
    if (account.key.size() > kMaxKeyLength) {
      error = "line " + std::to_string(number) + ": the key is longer than 255 bytes";
      return false;
    }
    // The merchant is non-empty here, because a leading ':' was refused above.
    Add(std::string(line.substr(0, first)), account);
  }
  return true;
}

bool Accounts::LoadFile(const std::string& path, std::string& error) {
  struct stat info {};
  // A path that stat cannot see falls through to the open below, which reports it as unreadable; a
  // folder or an oversized file is refused before any read.
  if (::stat(path.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size > kMaxAccountsFile)) {
    error = path + (S_ISDIR(info.st_mode) ? " is a folder, not an accounts file"
                                          : " is not a regular file of at most 16 MB");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!LoadText(text.str(), error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::vector<std::string> Accounts::Numbers() const {
  std::vector<std::string> numbers;
  for (const auto& [number, account] : accounts_) numbers.push_back(number);
  return numbers;
}

// The pointer points into accounts_ and is only good while the accounts are not changed.
const Account* Accounts::Find(const std::string& merchant) const {
  auto it = accounts_.find(merchant);
  return it == accounts_.end() ? nullptr : &it->second;
}

// ---- state ----

std::string OrderLines(const std::string& merchant, std::size_t index, const Order& order) {
  // Writes one order under "m/<merchant>/order/<index>": its kind, its zovkey, then one
  // "field/<name>" line per field in order, all under the same index, as ParseState needs.
  std::string out;
  const std::string n = std::to_string(index);
  Line(out, Join({"m", merchant, "order", n, "kind"}), order.kind);
  Line(out, Join({"m", merchant, "order", n, "zovkey"}), order.zovkey);
  for (const auto& [name, value] : order.fields) Line(out, Join({"m", merchant, "order", n, "field", name}), value);
  return out;
}

// A merchant with no settings and no orders gets a bare "account" line, so it still exists after a
// round trip through ParseState.
std::string SerializeState(const State& state) {
  std::string out = "# quillcart-sandbox state\n";
  for (const auto& [number, merchant] : state.merchants) {
    for (const auto& [name, value] : merchant.shipping) Line(out, Join({"m", number, "shipping", name}), value);
    if (merchant.has_colors) Line(out, Join({"m", number, "colors"}), merchant.colors);
    if (merchant.has_security) {
      Line(out, Join({"m", number, "security", "level"}), merchant.level);
      Line(out, Join({"m", number, "security", "key"}), merchant.key);
      Line(out, Join({"m", number, "security", "urlpath"}), merchant.urlpath);
    }
    if (merchant.has_checkout) Line(out, Join({"m", number, "checkouthtml"}), merchant.checkout_html);
    // Orders are written numbered 0, 1, 2 ... without gaps, the numbering ParseState accepts.
    for (std::size_t i = 0; i < merchant.orders.size(); ++i) out += OrderLines(number, i, merchant.orders[i]);
    if (merchant.shipping.empty() && !merchant.has_colors && !merchant.has_security &&
        !merchant.has_checkout && merchant.orders.empty()) {
      Line(out, Join({"m", number, "account"}), "");
    }
  }
  return out;
}

// Parses into a fresh State and moves it into state only at the end, so a failed parse leaves
// state untouched and error names the first line not understood.
bool ParseState(std::string_view text, State& state, std::string& error) {
  State parsed;
  int number = 0;
  for (std::string_view line : Split(text, '\n')) {
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    std::vector<std::string> key;
    // The key is split on '/' before decoding, so a '/' that was encoded inside a part stays
    // inside it.
    for (std::string_view part : Split(line.substr(0, equals), '/')) key.push_back(FormDecode(part));
    const std::string value =
        equals == std::string_view::npos ? std::string() : FormDecode(line.substr(equals + 1));
    auto bad = [&] {
      error = "state line " + std::to_string(number) + " is not understood";
      return false;
    };
    // Each line needs '=', at least "m/<merchant>/<what>", and a non-empty merchant.
    if (equals == std::string_view::npos || key.size() < 3 || key[0] != "m" || key[1].empty()) return bad();
    // Any accepted line creates the merchant entry, which is all an "account" line does.
    MerchantState& merchant = parsed.merchants[key[1]];
    const std::string& what = key[2];
    if (what == "account" && key.size() == 3) {
    } else if (what == "shipping" && key.size() == 4) {
      merchant.shipping.emplace_back(key[3], value);
    } else if (what == "colors" && key.size() == 3) {
      merchant.colors = value;
      merchant.has_colors = true;
    } else if (what == "security" && key.size() == 4) {
      // Any one of the three security lines marks the settings as uploaded; lines not given keep
      // their defaults.
      merchant.has_security = true;
      if (key[3] == "level") merchant.level = value;
      else if (key[3] == "key") merchant.key = value;
      else if (key[3] == "urlpath") merchant.urlpath = value;
      else return bad();
    } else if (what == "checkouthtml" && key.size() == 3) {
      merchant.checkout_html = value;
      merchant.has_checkout = true;
    } else if (what == "order" && key.size() >= 5) {
      // Orders are numbered in the file from 0 on; appended ones go on from
      // the last number, so a number either continues the order before or
      // starts the next one.
      const std::string& digits = key[3];
      // Eighteen digits at most, so stoull cannot overflow.
      if (digits.empty() || digits.size() > 18 ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return bad();
      }
      const std::size_t index = std::stoull(digits);
      // Lines of the same order must be consecutive: after index 0's lines, index 0 continues,
      // index 1 starts the next order, and a later 0 or a jump to 2 is refused.
      const bool continues = !merchant.orders.empty() && index + 1 == merchant.next_order_index;
      if (!continues) {
        // The first line of a merchant's orders must carry index 0, since next_order_index starts
        // there.
        if (index != merchant.next_order_index) return bad();
        merchant.orders.emplace_back();
        ++merchant.next_order_index;
      }
      ::quillcart::sandbox::Order& order = merchant.orders.back();
      if (key[4] == "kind" && key.size() == 5) order.kind = value;
      else if (key[4] == "zovkey" && key.size() == 5) order.zovkey = value;
      else if (key[4] == "field" && key.size() == 6) order.fields.emplace_back(key[5], value);
      else return bad();
    } else {
      return bad();
    }
  }
  state = std::move(parsed);
  return true;
}

// Writes the whole text to path + ".tmp", syncs it and renames it over path, so a reader finds
// either the old file or the complete new one.
bool SaveStateFile(const std::string& path, const State& state, std::string& error) {
  const std::string text = SerializeState(state);
  const std::string temporary = path + ".tmp";
  // Mode 0600 keeps the file, which holds passwords' keys and orders, to its owner.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // A write interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write also stops the loop, so it cannot spin; the short count then fails the
    // check below.
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // fsync runs only after every byte is written.
  const bool complete = written == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  // On any failure the temporary file is removed and path is left as it was.
  if (!complete || ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// A missing file is not an error: it yields an empty State, as for a first start.
bool LoadStateFile(const std::string& path, State& state, std::string& error) {
  struct stat info {};
  // A folder or other non-regular path is refused before opening.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = path + " is not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Tells a file that does not exist from one that exists but cannot be opened.
    if (::access(path.c_str(), F_OK) != 0) {
      state = State();
      return true;
    }
    error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!ParseState(text.str(), state, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// ---- protection ----

std::string Decipher(const std::string& key, const std::string& value, bool* was_protected) {
  const bool protected_value = !value.empty() && value.front() == '~';
  if (was_protected) *was_protected = protected_value;
  if (!protected_value || key.empty()) return value;
  return Rc4Text(key, Decode64(value.substr(1)));
}

// ---- faults ----

bool ParseFault(std::string_view text, Fault& fault) {
  // Accepts "none", "hang", "close", "404", "delay:N" and "large:N", with N plain digits up to the
  // kind's limit; fault changes only on success.
  Fault parsed;
  auto number = [](std::string_view digits, long limit, long& out) {
    // An empty number, a sign or more than twelve digits is refused, so "delay:" and "delay:-5"
    // fail.
    if (digits.empty() || digits.size() > 12) return false;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
    }
    out = std::strtol(std::string(digits).c_str(), nullptr, 10);
    return out <= limit;
  };
  if (text == "none") {
    parsed.kind = Fault::Kind::kNone;
  } else if (text == "hang") {
    parsed.kind = Fault::Kind::kHang;
  } else if (text == "close") {
    parsed.kind = Fault::Kind::kClose;
  } else if (text == "404") {
    parsed.kind = Fault::Kind::kNotFound;
  } else if (text.substr(0, 6) == "delay:") {
    parsed.kind = Fault::Kind::kDelay;
    if (!number(text.substr(6), kMaxFaultDelayMs, parsed.value)) return false;
  } else if (text.substr(0, 6) == "large:") {
    parsed.kind = Fault::Kind::kLarge;
    if (!number(text.substr(6), kMaxLargeBody, parsed.value)) return false;
  } else {
    return false;
  }
  fault = parsed;
  return true;
}

// The reverse of ParseFault: "delay:250" parses to kDelay 250 and prints back as "delay:250".
std::string FaultText(const Fault& fault) {
  switch (fault.kind) {
    case Fault::Kind::kNone: return "none";
    case Fault::Kind::kHang: return "hang";
    case Fault::Kind::kClose: return "close";
    case Fault::Kind::kNotFound: return "404";
    case Fault::Kind::kDelay: return "delay:" + std::to_string(fault.value);
    case Fault::Kind::kLarge: return "large:" + std::to_string(fault.value);
  }
  // Reached only for a kind value outside the enumerators.
  return "none";
}

// ---- the endpoints ----

Sandbox::Sandbox(Accounts accounts, std::unique_ptr<ShopDb> db, State settings)
    : accounts_(std::move(accounts)), state_(std::move(settings)), db_(std::move(db)), carts_(std::make_unique<Carts>()) {}

Sandbox::Sandbox(Accounts accounts, State state) : accounts_(std::move(accounts)), carts_(std::make_unique<Carts>()) {
  std::string error;
  db_ = ShopDb::OpenInMemory(error);
  for (const auto& [number, merchant] : state.merchants) {
    if (!db_ || !db_->SaveSettings(number, merchant, error)) break;
    for (const ::quillcart::sandbox::Order& order : merchant.orders) db_->AddOrder(number, order, error);
  }
  if (!db_ || !error.empty()) {
    // Only memory running out fails a database in memory.
    std::fprintf(stderr, "quillcart-sandbox: %s\n", error.c_str());
    std::abort();
  }
  for (auto& [number, merchant] : state.merchants) merchant.orders.clear();
  state_ = std::move(state);
}

bool Sandbox::Held(State& state, std::string& error) const { return db_->ReadAll(state, error); }
Sandbox::Sandbox(Sandbox&&) noexcept = default;
Sandbox& Sandbox::operator=(Sandbox&&) noexcept = default;
Sandbox::~Sandbox() = default;

// Uploaded security settings win even with an empty key, which then hides the account's key;
// without uploaded settings the account's key, or empty for an unknown merchant.
std::string Sandbox::KeyFor(const std::string& merchant) const {
  auto it = state_.merchants.find(merchant);
  if (it != state_.merchants.end() && it->second.has_security) return it->second.key;
  const Account* account = accounts_.Find(merchant);
  return account ? account->key : std::string();
}

// The login page, with the words every client reads as a refusal.
bool Sandbox::LoggedIn(const std::string& merchant, const std::string& password) const {
  // An unknown merchant never logs in; an empty password matches only an account whose password is
  // empty.
  const Account* account = accounts_.Find(merchant);
  return account && account->password == password;
}

// The page carries both the incorrect-login and the not-changed markers, so a client waiting for
// either reads the refusal.
Answer Sandbox::LoginRefused(const char* action, const char* zovaction) const {
  Answer answer;
  answer.body = Page("Merchant Login",
                     "<p><b>" + std::string(kIncorrectLoginMarker) + "</b></p>\n<p>" +
                         kNotChangedMarker +
                         "</p>\n<form method=\"POST\" action=\"" + action + "\">\n" +
                         kSerialPromptMarker +
                         " <input type=\"text\" name=\"merchant\"><br>\n"
                         "Password: <input type=\"password\" name=\"password\"><br>\n"
                         "<input type=\"hidden\" name=\"zovaction\" value=\"" + zovaction + "\">\n"
                         "<input type=\"submit\" value=\"Login\">\n</form>");
  return answer;
}

// Posts must carry the password as "password"; the browser's "p" is not read here.
Answer Sandbox::Admin(const Fields& form) {
  const std::string number = FieldValue(form, "merchant");
  bool has_password = false;
  const std::string password = FieldValue(form, "password", &has_password);
  const Account* account = accounts_.Find(number);
  // An unknown merchant, a missing password and a wrong one all get the same page.
  if (!account || !has_password || account->password != password) return LoginRefused();

  const std::string action = FieldValue(form, "zovaction");
  if (action == "getsecurity") return GetSecurity(number);
  if (action == "getckform") {
    auto it = state_.merchants.find(number);
    return GetCheckoutForm(it == state_.merchants.end() ? nullptr : &it->second);
  }
  if (action == "uploadshipping" || action == "uploadcolors" || action == "uploadsecurity" ||
      action == "Accept New Checkout HTML") {
    MerchantState& merchant = state_.merchants[number];
    // The copy lets a failed save put the settings back, so memory never holds what the store did
    // not keep.
    const MerchantState before = merchant;
    Answer answer = action == "uploadshipping"   ? UploadShipping(merchant, form)
                    : action == "uploadcolors"   ? UploadColors(merchant, form)
                    : action == "uploadsecurity" ? UploadSecurity(number, merchant, form)
                                                 : UploadCheckoutForm(merchant, form);
    std::string error;
    // Only an accepted upload is saved; a refused one changed nothing.
    if (answer.state_changed && !db_->SaveSettings(number, merchant, error)) {
      // Not kept, so not taken: the settings stay as they were.
      merchant = before;
      Answer failed;
      failed.status = 500;
      failed.body = Page("Not saved", "<h1>Not saved</h1>\n<p>The sandbox could not save the change: " +
                                          HtmlEscape(error) + "</p>\n<p>" + kNotChangedMarker + "</p>");
      return failed;
    }
    return answer;
  }
  // A plain login shows the summary; an empty or unknown zovaction is a 400 after the password
  // check.
  if (action == "login") return AdminSummary(number);
  if (action.empty()) return Refused(400, "The request names no zovaction.");
  return Refused(400, "Unknown zovaction: " + action);
}

// All five fields must be present, even if empty, and are kept in kShippingFields order; only the
// shipping text is checked.
Answer Sandbox::UploadShipping(MerchantState& merchant, const Fields& form) {
  Fields received;
  for (const char* name : kShippingFields) {
    bool present = false;
    std::string value = FieldValue(form, name, &present);
    if (!present) return Refused(400, std::string("The field ") + name + " is missing.");
    received.emplace_back(name, std::move(value));
  }
  const std::string& shipping = received.back().second;
  // rfind at position 0 is a starts-with test.
  if (shipping.rfind("~type=", 0) != 0) return Refused(400, "The shipping text does not start with ~type=.");
  merchant.shipping = std::move(received);
  return Accepted("Your shipping settings have been saved.");
}

Answer Sandbox::UploadColors(MerchantState& merchant, const Fields& form) {
  bool present = false;
  const std::string colors = FieldValue(form, "colors", &present);
  if (!present) return Refused(400, "The field colors is missing.");
  // Split keeps empty parts, so a trailing comma adds an empty value that IsColourValue refuses.
  const std::vector<std::string_view> values = Split(colors, ',');
  // "1,2" gives two values and is refused; exactly 28 are needed.
  if (values.size() != 28) {
    return Refused(400, "The colors field holds " + std::to_string(values.size()) + " values, not 28.");
  }
  for (std::string_view value : values) {
    if (!IsColourValue(value)) return Refused(400, "Not a colour value: " + std::string(value));
  }
  // The text is kept as received, not re-formatted from the parsed values.
  merchant.colors = colors;
  merchant.has_colors = true;
  return Accepted("Your color settings have been saved.");
}

// Answers in plain text; without uploaded settings the level reads default and urlpath empty,
// while the key still comes from KeyFor.
Answer Sandbox::GetSecurity(const std::string& number) const {
  auto it = state_.merchants.find(number);
  const bool stored = it != state_.merchants.end() && it->second.has_security;
  Answer answer;
  answer.content_type = "text/plain; charset=windows-1252";
  // The level stands before the key and the key before the URL root: the
  // client finds each name by its first occurrence anywhere in the record.
  answer.body = "registered=yes\nlevel=" + (stored ? it->second.level : std::string("default")) +
                "\nkey=" + KeyFor(number) + "\nurlpath=" + (stored ? it->second.urlpath : "") + "\n";
  return answer;
}

Answer Sandbox::UploadSecurity(const std::string& number, MerchantState& merchant, const Fields& form) {
  bool has_level = false, has_key = false, has_url = false;
  const std::string level = FieldValue(form, "security", &has_level);
  const std::string key = FieldValue(form, "encryptkey", &has_key);
  const std::string urlpath = FieldValue(form, "urlpath", &has_url);
  if (!has_level || !has_key || !has_url) {
    return Refused(400, "The fields security, encryptkey and urlpath are all needed.");
  }
  // The level must be one of kLevels exactly.
  if (std::none_of(std::begin(kLevels), std::end(kLevels), [&](const char* l) { return level == l; })) {
    return Refused(400, "Unknown security level: " + level);
  }
  // The default and url levels may go without a key; encrypt and force may not.
  if ((level == "encrypt" || level == "force") && key.empty()) {
    return Refused(400, "Encryption needs a private key.");
  }
  if (key.size() > kMaxKeyLength) return Refused(400, "The private key is longer than 255 bytes.");
  // Once any key is held, uploaded or from the account, only the same key is accepted: with
  // account key "k1", an upload of "k2" gets 409 and "k1" is saved.
  const std::string held = KeyFor(number);
  if (!held.empty() && key != held) {
    return Refused(409, "The private key cannot be changed once it is entered.");
  }
  merchant.has_security = true;
  merchant.level = level;
  merchant.key = key;
  merchant.urlpath = urlpath;
  return Accepted("Your security settings have been saved.");
}

// With no stored form the answer's body is left empty.
Answer Sandbox::GetCheckoutForm(const MerchantState* merchant) const {
  Answer answer;
  if (merchant && merchant->has_checkout) answer.body = merchant->checkout_html;
  return answer;
}

// Any value, including empty, is stored as it came and marks the form as stored.
Answer Sandbox::UploadCheckoutForm(MerchantState& merchant, const Fields& form) {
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
Answer Sandbox::AdminPage(const Fields& query) {
  const std::string number = QueryMerchant(query);
  if (!LoggedIn(number, QueryPassword(query))) return LoginRefused();
  // f=getorders opens the order list; any other f shows the summary.
  if (FieldValue(query, "f") == "getorders") return OrdersPage(number);
  return AdminSummary(number);
}

Answer Sandbox::AdminSummary(const std::string& number) const {
  auto it = state_.merchants.find(number);
  const MerchantState empty;
  // An unknown merchant is shown with empty settings rather than refused.
  const MerchantState& merchant = it == state_.merchants.end() ? empty : it->second;
  std::string html = "<h1>Merchant administration</h1>\n<p>Account " + HtmlEscape(number) + "</p>\n<ul>\n";
  html += "<li>Shipping settings: " + std::string(merchant.shipping.empty() ? "none" : "uploaded") + "</li>\n";
  html += "<li>Colours: " + (merchant.has_colors ? HtmlEscape(merchant.colors) : "none") + "</li>\n";
  html += "<li>Security level: " + HtmlEscape(merchant.has_security ? merchant.level : "default") + "</li>\n";
  html += "<li>Checkout form: " + std::string(merchant.has_checkout ? "stored" : "none") + "</li>\n";
  std::size_t orders = 0;
  std::string error;
  // A failure to count is shown inside the page instead of the number, and the page still answers.
  html += "<li>Orders: " +
          (db_->CountOrders(number, orders, error) ? std::to_string(orders) : "not readable: " + HtmlEscape(error)) +
          "</li>\n</ul>";
  Answer answer;
  answer.body = Page("Merchant administration", html);
  return answer;
}

}  // namespace quillcart::sandbox
