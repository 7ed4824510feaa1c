/*
 * Enciphers and deciphers single field values with the merchant key, and reads that key from the
 * account store.
 */
#include "storefront/field_protection.h"

#include "services/button_check.h"
#include "services/encodings.h"
#include "services/store.h"

namespace quillcart {

void EncipherField(std::string& value, const std::string& key, uint32_t& sum) {
  if (value.empty() || key.empty()) return;
  // The sum takes the CRC of the plain value, before it is enciphered.
  sum += TextCrc32(value);
  value = "~" + Encode64(Rc4Text(key, value));
}

std::string StoredPrivateKey() { return DecodeStoredKey(ReadAccountValue("EncryptionKey")); }

std::string DecipherField(const std::string& value, const std::string& key) {
  if (key.empty() || value.empty() || value[0] != '~') return value;
  return Rc4Text(key, Decode64(value.substr(1)));
}

}  // namespace quillcart
