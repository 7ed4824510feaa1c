/*
 * Builds the protected form of purchase fields: each value is enciphered with the key and
 * Base64-encoded behind a "~", then a zovkey field carries the checksum. FormBody turns any field
 * list into a URL-encoded form body.
 */
#include "tests/support/protected_purchase.h"

#include <cstdint>

#include "services/encodings.h"
#include "services/http_client.h"

namespace quillcart::testing {

FormFields ProtectFields(const std::string& key, const FormFields& plain) {
  FormFields fields;
  std::uint32_t sum = 0;
  for (const auto& [name, value] : plain) {
    // The sum wraps modulo 2^32, as unsigned 32-bit addition does.
    sum += TextCrc32(value);
    fields.emplace_back(name, "~" + Encode64(Rc4Text(key, value)));
  }
  std::string bytes(4, '\0');
  // Byte i holds bits 8i to 8i+7 of the sum, so a sum of 0x01020304 gives the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(sum >> (8 * i));
  fields.emplace_back("zovkey", "~" + Encode64(Rc4Text(key, bytes)));
  return fields;
}

std::string FormBody(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) body += (body.empty() ? "" : "&") + UrlEncode(name) + "=" + UrlEncode(value);
  return body;
}

}  // namespace quillcart::testing
