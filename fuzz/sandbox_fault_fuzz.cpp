// Fault modes on any bytes: a mode taken must name itself back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sandbox/shop/fault.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sb = quillcart::sandbox;
  const std::string text(reinterpret_cast<const char*>(data), size);
  sb::Fault fault;
  if (!sb::ParseFault(text, fault)) return 0;
  sb::Fault again;
  if (!sb::ParseFault(sb::FaultText(fault), again) || again.kind != fault.kind || again.value != fault.value) {
    std::abort();
  }
  if (fault.value < 0 || (fault.kind == sb::Fault::Kind::kLarge && fault.value > sb::kMaxLargeBody)) std::abort();
  return 0;
}
