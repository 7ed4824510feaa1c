// Component description files on any bytes: every component found has a
// name, a callback prefix, a caption and a library inside the package
// folder or at an absolute path.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/component_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string folder = "/opt/components/zov/";
  for (const quillcart::editor::ComponentType& type : quillcart::editor::ReadComponentDescription(text, folder)) {
    if (type.name.empty() || type.prefix.empty() || type.caption.empty() || type.library.empty()) std::abort();
    if (type.library[0] != '/') std::abort();
  }
  return 0;
}
