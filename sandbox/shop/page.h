#pragma once

// The service's pages: Windows-1252 HTML; every received value that goes
// into a page is HTML-escaped.

#include <string>

#include "services/text_ops.h"

namespace quillcart::sandbox {

// & < > " ' as character references (the core's own).
using quillcart::HtmlEscape;

// A small HTML page; `title` and `body_html` are put in as they are.
std::string Page(const std::string& title, const std::string& body_html);

}  // namespace quillcart::sandbox
