/*
 * Reads and writes the merchants' state as key=value lines, each key being slash-separated
 * URL-encoded parts that start with m and the merchant. SerializeState writes each merchant's
 * shipping, colors, security, checkout page and orders, and ParseState rebuilds a State from such
 * text. SaveStateFile and LoadStateFile move that text to and from a file, and the save replaces
 * the file only once the whole text is on disk.
 */
#include "sandbox/shop/state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sandbox/shop/split.h"
#include "services/http_client.h"

namespace quillcart::sandbox {
namespace {

std::string Join(std::initializer_list<std::string> parts) {
  std::string key;
  for (const std::string& part : parts) {
    if (!key.empty()) key += '/';
    // Each part is URL-encoded, so a slash inside a merchant number or field name cannot split the
    // key when ParseState splits on '/'.
    key += UrlEncode(part);
  }
  return key;
}

void Line(std::string& out, const std::string& key, const std::string& value) {
  out += key;
  out += '=';
  // Encoding the value keeps a newline in it from ending the line early.
  out += UrlEncode(value);
  out += '\n';
}

}  // namespace

// index is the order's position under the merchant; ParseState accepts order numbers only as they
// run on from 0 without gaps.
std::string OrderLines(const std::string& merchant, std::size_t index, const Order& order) {
  std::string out;
  const std::string n = std::to_string(index);
  Line(out, Join({"m", merchant, "order", n, "kind"}), order.kind);
  Line(out, Join({"m", merchant, "order", n, "zovkey"}), order.zovkey);
  for (const auto& [name, value] : order.fields) Line(out, Join({"m", merchant, "order", n, "field", name}), value);
  return out;
}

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
    for (std::size_t i = 0; i < merchant.orders.size(); ++i) out += OrderLines(number, i, merchant.orders[i]);
    // A merchant with nothing else would write no line at all; the bare account line keeps it in
    // the state when read back.
    if (merchant.shipping.empty() && !merchant.has_colors && !merchant.has_security &&
        !merchant.has_checkout && merchant.orders.empty()) {
      Line(out, Join({"m", number, "account"}), "");
    }
  }
  return out;
}

bool ParseState(std::string_view text, State& state, std::string& error) {
  // Lines fill a fresh State, so on any error the caller's state is left as it was.
  State parsed;
  int number = 0;
  for (std::string_view line : Split(text, '\n')) {
    ++number;
    // This also skips the empty part after the final newline.
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    std::vector<std::string> key;
    for (std::string_view part : Split(line.substr(0, equals), '/')) key.push_back(FormDecode(part));
    const std::string value =
        equals == std::string_view::npos ? std::string() : FormDecode(line.substr(equals + 1));
    auto bad = [&] {
      error = "state line " + std::to_string(number) + " is not understood";
      return false;
    };
    // A line needs '=' and a key of at least m, a non-empty merchant and a kind of entry.
    if (equals == std::string_view::npos || key.size() < 3 || key[0] != "m" || key[1].empty()) return bad();
    MerchantState& merchant = parsed.merchants[key[1]];
    const std::string& what = key[2];
    if (what == "account" && key.size() == 3) {
    } else if (what == "shipping" && key.size() == 4) {
      merchant.shipping.emplace_back(key[3], value);
    } else if (what == "colors" && key.size() == 3) {
      merchant.colors = value;
      merchant.has_colors = true;
    } else if (what == "security" && key.size() == 4) {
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
      // Up to 18 digits always fit in stoull's range, so it cannot throw here.
      if (digits.empty() || digits.size() > 18 ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return bad();
      }
      const std::size_t index = std::stoull(digits);
      // E.g. lines numbered 0, 0, 1: the first 0 starts order 0 and next becomes 1, the second
      // continues it since 0 + 1 == 1, and 1 starts order 1; a later 0 is then refused.
      const bool continues = !merchant.orders.empty() && index + 1 == merchant.next_order_index;
      if (!continues) {
        if (index != merchant.next_order_index) return bad();
        merchant.orders.emplace_back();
        ++merchant.next_order_index;
      }
      Order& order = merchant.orders.back();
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

bool SaveStateFile(const std::string& path, const State& state, std::string& error) {
  const std::string text = SerializeState(state);
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // An interrupted write is retried, and a short one continues from where it stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // fsync before rename, so the file that takes the path's place already holds the whole text.
  const bool complete = written == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  // rename replaces the old file in one step, so the path holds either the old or the new state;
  // on failure the temporary file is removed.
  if (!complete || ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool LoadStateFile(const std::string& path, State& state, std::string& error) {
  struct stat info {};
  // A path that exists but is a directory or other non-regular file is refused rather than read.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = path + " is not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file yields an empty state and success; a file that exists but cannot be opened is
    // an error.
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

}  // namespace quillcart::sandbox
