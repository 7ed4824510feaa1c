#pragma once

// The fault a test asks the service to play instead of answering.

#include <string>
#include <string_view>

namespace quillcart::sandbox {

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

}  // namespace quillcart::sandbox
