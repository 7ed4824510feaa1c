/*
 * Converts between the mode text of the fault switch and Fault. ParseFault accepts four plain
 * words and two prefixed forms whose number must lie within its limit, and writes its output only
 * when the whole text is accepted. FaultText writes the same forms back, so parsing the text of
 * any parsed fault gives that fault again.
 */
#include "sandbox/shop/fault.h"

#include <cstdlib>
#include <string>

namespace quillcart::sandbox {

bool ParseFault(std::string_view text, Fault& fault) {
  Fault parsed;
  // Only plain digits, one to twelve of them: no sign or space, which strtol would otherwise
  // accept. Zero is allowed, and the limit is inclusive: "delay:600000" passes, "delay:600001"
  // fails.
  auto number = [](std::string_view digits, long limit, long& out) {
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

std::string FaultText(const Fault& fault) {
  switch (fault.kind) {
    case Fault::Kind::kNone: return "none";
    case Fault::Kind::kHang: return "hang";
    case Fault::Kind::kClose: return "close";
    case Fault::Kind::kNotFound: return "404";
    case Fault::Kind::kDelay: return "delay:" + std::to_string(fault.value);
    case Fault::Kind::kLarge: return "large:" + std::to_string(fault.value);
  }
  // Reached only for a kind value outside the enum.
  return "none";
}

}  // namespace quillcart::sandbox
