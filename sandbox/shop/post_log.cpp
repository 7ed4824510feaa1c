#include "sandbox/shop/post_log.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "sandbox/shop/checkout.h"
#include "sandbox/shop/shopper_details.h"
#include "services/button_check.h"
#include "services/http_client.h"

namespace quillcart::sandbox {
namespace {

std::size_t PostBytes(const ReceivedPost& post) {
  std::size_t bytes = post.path.size();
  for (const auto& [name, value] : post.fields) bytes += name.size() + value.size();
  return bytes;
}

bool IsNumbered(const std::string& name, std::string_view prefix) {
  return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// A field that the merchant's button (or the checkout page's submit) puts
// in the post, which says nothing of the shopper: the product, its flags and
// options, the account, the button pressed and where it was clicked, and the
// total the checkout page showed. The
// shopper's own typing on a button (the quantity box, the personal message)
// is not among them.
bool IsButtonField(const std::string& name) {
  static const std::set<std::string> kPlain = {
      "merchant", "merchantname", "zov_no_shopping_cart", "zov_disallowfractionalquantity", "zovkey",
      "checkoutTarget", "continue_shopping", "zovaction", "checkout", "zovtotal"};
  static const std::set<std::string> kPressed = {"additem", "openshopcart", "getorders"};
  if (IsProtectedFieldName(name) || kPlain.count(name) || kPressed.count(name)) return true;
  // An image button sends where it was clicked as NAME.x and NAME.y.
  const std::size_t n = name.size();
  if (n > 2 && name[n - 2] == '.' && (name[n - 1] == 'x' || name[n - 1] == 'y') &&
      kPressed.count(name.substr(0, n - 2)))
    return true;
  return IsNumbered(name, "zov_prodoptions");
}

std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

}  // namespace

void PostLog::Add(ReceivedPost post) {
  for (auto& [name, value] : post.fields) {
    if (name == "password" || name == "p") value = "********";
    else if (HoldsCardOrAccountNumber(name)) value = LengthOnly(MaskNumber(value));
    else if (!IsButtonField(name)) value = LengthOnly(value);
  }
  if (PostBytes(post) > kMaxLoggedPostBytes) post.fields.clear();
  bytes_ += PostBytes(post);
  posts_.push_back(std::move(post));
  while (posts_.size() > kMaxLoggedPosts || bytes_ > kMaxLoggedPostBytes) {
    bytes_ -= PostBytes(posts_.front());
    posts_.pop_front();
  }
}

std::string PostLog::Text() const {
  std::string text;
  for (const ReceivedPost& post : posts_) {
    text += "POST " + UrlEncode(post.path) + " " + std::to_string(post.status) + "\n";
    for (const auto& [name, value] : post.fields) text += UrlEncode(name) + "=" + UrlEncode(value) + "\n";
    text += "\n";
  }
  return text;
}

std::deque<ReceivedPost> ParsePostLog(std::string_view text) {
  std::deque<ReceivedPost> posts;
  while (!text.empty()) {
    const std::string_view head = NextLine(text);
    if (head.rfind("POST ", 0) != 0) continue;
    ReceivedPost post;
    const std::size_t space = head.rfind(' ');
    post.path = FormDecode(head.substr(5, space - 5));
    post.status = std::atoi(std::string(head.substr(space + 1)).c_str());
    for (std::string_view line = NextLine(text); !line.empty(); line = NextLine(text)) {
      const std::size_t equals = line.find('=');
      post.fields.emplace_back(FormDecode(line.substr(0, equals)),
                               equals == std::string_view::npos ? std::string() : FormDecode(line.substr(equals + 1)));
    }
    posts.push_back(std::move(post));
  }
  return posts;
}

}  // namespace quillcart::sandbox
