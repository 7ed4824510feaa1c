#include "sandbox/shop/post_log.h"

#include <cstdlib>

#include "services/http_client.h"
#include "sandbox/shop/checkout.h"

namespace quillcart::sandbox {
namespace {

std::size_t PostBytes(const ReceivedPost& post) {
  std::size_t bytes = post.path.size();
  for (const auto& [name, value] : post.fields) bytes += name.size() + value.size();
  return bytes;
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
    else if (HoldsCardOrAccountNumber(name)) value = MaskNumber(value);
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
