#pragma once

// The latest shopper posts to the order and retrieval endpoints: which
// fields a browser really sends for a button or a checkout page, for tests
// that drive a real browser (GET /sandbox/posts). Kept in memory only and
// bounded. The fields of the buttons (the product, its options, the account,
// the button pressed) are kept as they came; passwords as "********"; every
// field a shopper typed or chose (a name, an address, a card number as the
// order keeps it, a quantity, a message) only as its length, as the state
// page shows it.

#include <cstddef>
#include <deque>
#include <string>

#include "sandbox/shop/form.h"

namespace quillcart::sandbox {

inline constexpr std::size_t kMaxLoggedPosts = 64;
inline constexpr std::size_t kMaxLoggedPostBytes = 1024 * 1024;

struct ReceivedPost {
  std::string path;
  int status = 0;  // what the sandbox answered
  Fields fields;   // in the order received, values as sent (not deciphered)
};

class PostLog {
 public:
  // Keeps `post` (masked as above), letting the oldest go beyond the bounds. A post
  // larger than the byte bound is kept without its fields.
  void Add(ReceivedPost post);
  // Oldest first. Each post is a line "POST PATH STATUS", a line "NAME=VALUE"
  // (both form-urlencoded) per field, and an empty line.
  std::string Text() const;

 private:
  std::deque<ReceivedPost> posts_;
  std::size_t bytes_ = 0;
};

// The reverse of PostLog::Text, for its readers.
std::deque<ReceivedPost> ParsePostLog(std::string_view text);

}  // namespace quillcart::sandbox
