#pragma once

// What a shopper types, as the shop keeps it: Windows-1252, with a numeric
// character reference for a character the code page cannot hold. A browser
// posts a form in the encoding of its page: a Windows-1252 page (every page
// Quillcart writes, every page of the service) sends such references itself,
// a UTF-8 page (a merchant's own) sends UTF-8, which is turned into the same
// form here.

#include <string>
#include <string_view>

#include "sandbox/shop/form.h"

namespace quillcart::sandbox {

// The form with every name and value in the shop's encoding. The encoding is
// the one the form names in a "_charset_" field (which is dropped), else
// UTF-8 when every field is valid UTF-8 and one is not plain ASCII, else
// Windows-1252, kept as it is.
Fields ShopperFields(const Fields& form);

// A text of the shop as a JavaScript string literal, quotes included: every
// character outside printable ASCII, and < > & ' " \, as a \u escape, so
// that it can stand inside a <script> element.
std::string JsString(std::string_view text);

}  // namespace quillcart::sandbox
