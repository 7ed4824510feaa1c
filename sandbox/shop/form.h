#pragma once

// Posted forms and queries as the service reads them: name=value pairs in
// the order received, and the account and password a request names.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillcart::sandbox {

// Name=value pairs in the order received; a name may repeat.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Decodes an application/x-www-form-urlencoded text ("a=1&b=x+y%21"): "+" is
// a space, "%" and two hex digits a byte; a "%" not followed by two hex
// digits stays as it is. A pair without "=" has the empty value; empty pairs
// are skipped. Never fails.
Fields ParseForm(std::string_view text);
std::string FormDecode(std::string_view text);

// The value of the first field named `name`, or the empty text; `present`
// tells whether there was one.
std::string FieldValue(const Fields& fields, std::string_view name, bool* present = nullptr);

// The account number a request names: the field merchant, else the
// browser's m = Encode64 (account).
std::string QueryMerchant(const Fields& fields);
// The password a request gives: the field password, else the browser's p.
std::string QueryPassword(const Fields& fields);

}  // namespace quillcart::sandbox
