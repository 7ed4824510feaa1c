#pragma once

// Texts handed back to a host program go into a buffer the caller owns, of
// the size include/zovcust.h gives for its kind. Every export copies out
// through here, so the bound is checked in one place.

#include <cstddef>
#include <string>

namespace quillcart {

// Copies `text` with its NUL into `buffer`, which holds `size` bytes. False,
// and the buffer untouched, when there is no buffer or the text and its NUL
// do not fit.
bool CopyToCaller(const std::string& text, char* buffer, std::size_t size);

}  // namespace quillcart
