#pragma once

// How the developer pages (the state page, the post log) show a detail that
// a shopper gave: a name, an address, a phone, a card number.

#include <string>

namespace quillcart::sandbox {

// The detail's length only, "(12 characters)"; an empty one stays empty.
std::string LengthOnly(const std::string& detail);

}  // namespace quillcart::sandbox
