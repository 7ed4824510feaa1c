#pragma once

// Protected field values: a button of an account that asks for protection
// carries its product fields enciphered with the merchant's private key.

#include <cstdint>
#include <string>

namespace quillcart {

// Protects one field value with `key` (not empty): an empty value stays
// as it is; otherwise `sum` grows by the value's CRC-32 (wrapping) and the
// value becomes "~" + Encode64(Rc4Text(key, value)).
void EncipherField(std::string& value, const std::string& key, uint32_t& sum);

// The reverse for one value: with a key and a leading "~" the deciphered
// text, otherwise the value as it stands.
std::string DecipherField(const std::string& value, const std::string& key);

// The merchant's private key: the account value EncryptionKey, decoded;
// empty when none is stored.
std::string StoredPrivateKey();

}  // namespace quillcart
