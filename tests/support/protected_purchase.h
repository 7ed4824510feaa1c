#pragma once

// Purchase button fields as the button writer protects them, for tests of
// the sandbox's shop.

#include <string>
#include <utility>
#include <vector>

namespace quillcart::testing {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Each value as "~" + Encode64 (Rc4Text (key, value)), followed by zovkey:
// the 4-byte little-endian sum of the plain values' CRC-32, enciphered the
// same way.
FormFields ProtectFields(const std::string& key, const FormFields& plain);

// "name=value&..." with names and values URL-encoded.
std::string FormBody(const FormFields& fields);

}  // namespace quillcart::testing
