// The tag scanner on any bytes: it must never fail, never keep more than
// its capacity, and its quick parent and descendant answers must equal the
// plain definitions (nearest enclosing tag; parent chain reaching the tag).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "storefront/html_scanner.h"

using quillcart::oxmHTML;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Parent by definition: the nearest earlier tag that starts before it and
// ends after it.
int PlainParent(const oxmHTML& s, int j) {
  if (j == 0) return -1;
  for (int k = j - 1; k >= 0; --k) {
    if (s.Tag(k)->start < s.Tag(j)->start && s.Tag(j)->end < s.Tag(k)->end) return k;
  }
  return -1;
}

bool Inside(const oxmHTML& s, int t, int a) {
  for (int p = s.Tag(t)->parent; p != -1; p = s.Tag(p)->parent) {
    if (p == a) return true;
  }
  return false;
}

int PlainNextDescendant(const oxmHTML& s, int a, int k) {
  for (int t = k + 1; t < s.TagCount(); ++t) {
    if (t >= 0 && Inside(s, t, a)) return t;
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  oxmHTML scanner;
  const int result = scanner.Load(text);
  Check(result == 0 || result == 1 || result == 3);
  const int count = scanner.TagCount();
  Check(count >= 0 && count <= quillcart::kMaxTags);
  for (int i = 0; i < count; ++i) {
    const quillcart::TagRecord* t = scanner.Tag(i);
    Check(t && t->index == i);
    Check(t->attributes.size() <= static_cast<std::size_t>(quillcart::kMaxAttributes));
    Check(t->parent < i);
    Check(t->start >= 1 && t->start <= static_cast<int>(size));
  }
  // The plain definitions are quadratic; compare them on small texts.
  if (count <= 300) {
    for (int j = 0; j < count; ++j) Check(scanner.Tag(j)->parent == PlainParent(scanner, j));
    for (int a = 0; a < count; ++a) {
      Check(scanner.NextDescendant(a, a) == PlainNextDescendant(scanner, a, a));
      for (int k = a; k < count && k < a + 5; ++k) {
        Check(scanner.NextDescendant(a, k) == PlainNextDescendant(scanner, a, k));
      }
    }
  }
  const int form = scanner.FindTag("form");
  int steps = 0;
  for (int t = scanner.FirstChild(form); form >= 0 && t != -1; t = scanner.NextDescendant(form, t)) {
    Check(t > form && ++steps <= count);
  }
  std::string value;
  quillcart::FindFieldAttribute(text, "price", "value", value);
  quillcart::StripCharacters(text, "0123456789");
  return 0;
}
