/*
 * Copies a text and its NUL into a buffer the caller owns, only when it fits.
 */
#include "exports/caller_buffer.h"

#include <cstring>

namespace quillcart {

bool CopyToCaller(const std::string& text, char* buffer, std::size_t size) {
  if (!buffer || text.size() >= size) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace quillcart
