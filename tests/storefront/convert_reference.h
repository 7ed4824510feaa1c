#pragma once

// The page conversion written the plain way: every pass searches the whole
// page from its start and edits it in place. Slow on big pages, obviously
// right; the tests and the conversion fuzzer compare the real conversion
// with it.

#include <cctype>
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

// True when `tag` starts at `at` in the folded text and no name character
// runs on after it.
inline bool WholeTagAt(const std::string& lc, const std::string& tag, std::size_t at) {
  if (lc.compare(at, tag.size(), tag) != 0) return false;
  const std::size_t after = at + tag.size();
  if (after >= lc.size()) return true;
  const char c = lc[after];
  return !(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':');
}

// 0-based; [from, to): the "<form" start tag before the key through the ">"
// of the "</form" end tag after it.
inline bool FindEnclosingForm(const std::string& text, const std::string& key, std::size_t start,
                              std::size_t& from, std::size_t& to) {
  if (start >= text.size()) return false;
  const std::string lc = FoldCase(text);
  const std::size_t m = lc.find(FoldCase(key), start);
  if (m == std::string::npos || m == 0) return false;
  std::size_t open = lc.rfind("<form", m - 1);
  while (open != std::string::npos && !WholeTagAt(lc, "<form", open)) {
    open = open == 0 ? std::string::npos : lc.rfind("<form", open - 1);
  }
  if (open == std::string::npos) return false;
  std::size_t end = lc.find("</form", m);
  while (end != std::string::npos && !WholeTagAt(lc, "</form", end)) end = lc.find("</form", end + 1);
  if (end == std::string::npos) return false;
  const std::size_t close = text.find('>', end);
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
