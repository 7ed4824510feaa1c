// The sandbox's text state on any bytes (the format an earlier sandbox kept
// and the one it shows): a text it takes must write back to a text it takes
// again, unchanged; nothing may crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sandbox/shop/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  quillcart::sandbox::State state;
  std::string error;
  if (!quillcart::sandbox::ParseState(text, state, error)) {
    if (error.find("state line ") == std::string::npos) std::abort();
    return 0;
  }
  const std::string written = quillcart::sandbox::SerializeState(state);
  quillcart::sandbox::State again;
  if (!quillcart::sandbox::ParseState(written, again, error)) std::abort();
  if (quillcart::sandbox::SerializeState(again) != written) std::abort();
  return 0;
}
