/*
 * Escapes received text for the shop's HTML pages and wraps a body in a page. HtmlEscape walks the
 * text for '&', asks ReferenceLength whether a well-formed numeric reference starts there, and
 * copies any such reference through unchanged. The text between references goes through
 * quillcart::HtmlEscape. Page inserts its title and body unescaped.
 */
#include "sandbox/shop/page.h"

#include "services/text_ops.h"

namespace quillcart::sandbox {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The length of the numeric character reference at the start of `text`, or
// 0 when there is none there. Code points above U+10FFFF are not one.
std::size_t ReferenceLength(std::string_view text) {
  // Four bytes is the shortest possible reference, as in "&#1;", so anything shorter cannot be
  // one.
  if (text.size() < 4 || text[0] != '&' || text[1] != '#') return 0;
  const bool hex = text[2] == 'x' || text[2] == 'X';
  std::size_t i = hex ? 3 : 2;
  unsigned long value = 0;
  const std::size_t first = i;
  // At most seven digits are read, so value stays within 9999999 or 0xFFFFFFF and cannot overflow.
  // For "&#913;" the loop stops at i = 5 with value 913; for "&#x391;" it stops at i = 6 with
  // value 0x391.
  for (; i < text.size() && i - first < 7 && (hex ? IsHex(text[i]) : (text[i] >= '0' && text[i] <= '9')); ++i) {
    const char c = text[i];
    value = value * (hex ? 16 : 10) +
            static_cast<unsigned long>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  // Rejects "&#;" (no digits), a missing ';' (also where an eighth digit stops the loop), "&#0;"
  // and anything above U+10FFFF. "&#913;" returns 6.
  if (i == first || i >= text.size() || text[i] != ';' || value == 0 || value > 0x10FFFF) return 0;
  return i + 1;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    // A bare '&' is not copied here; it stays inside the pending run and is escaped with it later.
    const std::size_t length = ReferenceLength(text.substr(i));
    if (length == 0) continue;
    out += quillcart::HtmlEscape(text.substr(from, i - from));
    out.append(text.substr(i, length));
    from = i + length;
    // The loop's ++i then lands just past the ';'. For "a<&#913;b" the output is the escaped "a<",
    // then "&#913;", then the escaped "b".
    i += length - 1;
  }
  out += quillcart::HtmlEscape(text.substr(from));
  return out;
}

std::string Page(const std::string& title, const std::string& body_html) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"windows-1252\"><title>" + title +
         "</title></head>\n<body>\n<main>\n" + body_html + "\n</main>\n</body></html>\n";
}

}  // namespace quillcart::sandbox
