/*
 * Hides a shopper's detail on developer pages, keeping only its length.
 */
#include "sandbox/shop/shopper_details.h"

namespace quillcart::sandbox {

std::string LengthOnly(const std::string& detail) {
  if (detail.empty()) return detail;
  return "(" + std::to_string(detail.size()) + " characters)";
}

}  // namespace quillcart::sandbox
