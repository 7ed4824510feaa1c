// Hostile bytes for the transforms that read outside input: field values
// from pages (Decode64), terminal and widget text (Utf8ToCp1252) and typed
// numbers. None may crash, and each must keep its round trip.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/encodings.h"
#include "services/text_codec.h"
#include "services/text_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  if (quillcart::Decode64(quillcart::Encode64(bytes)) != bytes) std::abort();
  std::string decoded = quillcart::Decode64(bytes);
  if (decoded.size() > bytes.size()) std::abort();

  if (quillcart::Utf8ToCp1252(quillcart::Cp1252ToUtf8(bytes)) != bytes) std::abort();
  std::string narrowed = quillcart::Utf8ToCp1252(bytes);
  if (narrowed.size() > bytes.size()) std::abort();

  std::string key = bytes.substr(0, 255);
  if (!key.empty() && quillcart::Rc4Text(key, quillcart::Rc4Text(key, bytes)) != bytes) std::abort();

  quillcart::TextToInt(bytes);
  quillcart::TextToFloat(bytes);
  std::size_t half = size / 2;
  int found = quillcart::FindTextFrom(bytes.substr(0, half), bytes.substr(half), static_cast<int>(size % 7) - 1);
  if (found < 0 || static_cast<std::size_t>(found) > half) std::abort();
  return 0;
}
