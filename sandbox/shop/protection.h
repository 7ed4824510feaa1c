#pragma once

// Protected field values of a purchase button, as the service reads them.

#include <string>

namespace quillcart::sandbox {

// A protected field value ("~" + base 64 of the RC4 text) deciphered with
// `key`. A value without "~" is returned as it is; `was_protected` tells.
std::string Decipher(const std::string& key, const std::string& value, bool* was_protected = nullptr);

}  // namespace quillcart::sandbox
