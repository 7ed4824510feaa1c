#pragma once

// The service's pages: Windows-1252 HTML in English; every received value
// that goes into a page is HTML-escaped. A character Windows-1252 cannot
// hold travels as a numeric character reference ("&#913;"), which is how a
// browser posts it from a Windows-1252 page and how the shop keeps it.

#include <string>
#include <string_view>

namespace quillcart::sandbox {

// & < > " ' as character references, except that a well-formed numeric
// character reference (&#913; or &#x391;) stays as it is: it is a character
// the shopper typed, not text to show.
std::string HtmlEscape(std::string_view text);

// A small HTML page; `title` and `body_html` (the page's main part) are
// put in as they are.
std::string Page(const std::string& title, const std::string& body_html);

}  // namespace quillcart::sandbox
