#pragma once

// The page conversion written the plain way: every pass searches the whole
// page from its start and edits it in place. Slow on big pages, obviously
// right; the tests and the conversion fuzzer compare the real conversion
// with it.

#include <string>

#include "services/text_ops.h"
#include "storefront/html_scanner.h"
#include "storefront/page_convert.h"

namespace quillcart::reference {

inline void RemoveQuotedTags(std::string& text, const std::string& name) {
  const std::string n = FoldCase(name);
  for (;;) {
    const std::string lc = FoldCase(text);
    std::size_t q = lc.find("\"" + n + "\"");
    if (q == std::string::npos) q = lc.find("'" + n + "'");
    if (q == std::string::npos) return;
    std::size_t open = q == 0 ? std::string::npos : text.rfind('<', q - 1);
    if (open == std::string::npos) return;
    std::size_t close = text.find('>', open);
    if (close == std::string::npos) return;
    std::size_t end = close + 1;
    while (end < text.size() && (text[end] == '\r' || text[end] == '\n')) ++end;
    const std::size_t before = text.size();
    text.erase(open, end - open);
    if (text.size() == before) return;
  }
}

inline void StripButtonMarkers(std::string& text) {
  for (const char* marker : {"<zovpur>", "</zovpur>", "<zovshop>", "</zovshop>", "<zovgetorder>",
                             "</zovgetorder>"}) {
    text = ReplaceAllIgnoreCase(text, marker, "");
  }
  for (const char* name : {"zovpur", "zovshop", "zovgetorder"}) RemoveQuotedTags(text, name);
}

// 0-based; [from, to).
inline bool FindEnclosingForm(const std::string& text, const std::string& key, std::size_t start,
                              std::size_t& from, std::size_t& to) {
  if (start >= text.size()) return false;
  const std::string lc = FoldCase(text);
  const std::size_t m = lc.find(FoldCase(key), start);
  if (m == std::string::npos || m < 3) return false;
  const std::size_t back = lc.rfind("form", m - 3);
  if (back == std::string::npos) return false;
  const std::size_t forward = lc.find("form", m);
  if (forward == std::string::npos) return false;
  const std::size_t open = text.rfind('<', back);
  if (open == std::string::npos) return false;
  const std::size_t close = text.find('>', forward);
  if (close == std::string::npos) return false;
  from = open;
  to = close + 1;
  return true;
}

inline void Wrap(std::string& text, bool front_page, const std::string& folder) {
  const char* keys[] = {"additem", "getorders", "openshopcart"};
  const char* components[] = {"zovpur", "zovgetorder", "zovshop"};
  for (int k = 0; k < 3; ++k) {
    const std::string open = front_page ? FrontPageStartComment(components[k], folder)
                                        : "<" + std::string(components[k]) + ">";
    const std::string close = front_page ? FrontPageEndComment(components[k])
                                         : "</" + std::string(components[k]) + ">";
    std::size_t pos = 0, from = 0, to = 0;
    while (FindEnclosingForm(text, keys[k], pos, from, to)) {
      text.insert(from, open);
      to += open.size();
      text.insert(to, close);
      pos = to + close.size();
    }
  }
}

}  // namespace quillcart::reference
