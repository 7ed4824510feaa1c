/*
 * Deciphers a protected button value, base 64 RC4 text after a leading "~", with the given key;
 * unmarked values come back unchanged.
 */
#include "sandbox/shop/protection.h"

#include "services/encodings.h"

namespace quillcart::sandbox {

std::string Decipher(const std::string& key, const std::string& value, bool* was_protected) {
  const bool protected_value = !value.empty() && value.front() == '~';
  if (was_protected) *was_protected = protected_value;
  if (!protected_value || key.empty()) return value;
  return Rc4Text(key, Decode64(value.substr(1)));
}

}  // namespace quillcart::sandbox
