/*
 * Reads urlencoded form and query text into ordered Fields and picks values out of them. ParseForm
 * splits on "&" and then at the first "=", and decodes both sides with FormDecode. FieldValue
 * takes the first match, and QueryMerchant and QueryPassword prefer the long field name over the
 * browser's short one.
 */
#include "sandbox/shop/form.h"

#include "services/encodings.h"
#include "sandbox/shop/split.h"

namespace quillcart::sandbox {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

Fields ParseForm(std::string_view text) {
  Fields fields;
  for (std::string_view pair : Split(text, '&')) {
    if (pair.empty()) continue;
    // Only the first "=" splits, so "a=b=c" gives the name "a" and the value "b=c".
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      fields.emplace_back(FormDecode(pair), std::string());
    } else {
      fields.emplace_back(FormDecode(pair.substr(0, equals)), FormDecode(pair.substr(equals + 1)));
    }
  }
  return fields;
}

std::string FieldValue(const Fields& fields, std::string_view name, bool* present) {
  for (const auto& [field, value] : fields) {
    // Later fields with the same name are never seen.
    if (field == name) {
      if (present) *present = true;
      return value;
    }
  }
  if (present) *present = false;
  return {};
}

std::string QueryMerchant(const Fields& fields) {
  bool present = false;
  std::string merchant = FieldValue(fields, "merchant", &present);
  // A merchant field that is present, even empty, stops the fallback to m.
  if (present) return merchant;
  return Decode64(FieldValue(fields, "m"));
}

std::string QueryPassword(const Fields& fields) {
  bool present = false;
  std::string password = FieldValue(fields, "password", &present);
  // Unlike m, p is taken as posted, with no Decode64.
  return present ? password : FieldValue(fields, "p");
}

}  // namespace quillcart::sandbox
