// The page conversion on any bytes, compared with the plain conversion that
// searches the whole page from its start on every pass.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storefront/page_convert.h"
#include "tests/storefront/convert_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillcart;
  if (size == 0) return 0;
  const bool front_page = data[0] & 1;
  const std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string fast = page;
  StripButtonMarkers(fast);
  if (front_page) {
    WrapButtonsForFrontPage(fast, "/usr/lib/quillcart/");
  } else {
    WrapButtonsForDreamweaver(fast);
  }
  RewriteLegacyEndpoints(fast);
  // The plain conversion is quadratic: compare on pages of modest size.
  if (page.size() <= 20000) {
    std::string plain = page;
    reference::StripButtonMarkers(plain);
    reference::Wrap(plain, front_page, "/usr/lib/quillcart/");
    RewriteLegacyEndpoints(plain);
    if (plain != fast) std::abort();
  }
  int from = 0, to = 0;
  if (FindEnclosingForm(page, "additem", 1, from, to)) {
    if (from < 1 || to <= from || static_cast<std::size_t>(to) > page.size() + 1) std::abort();
  }
  return 0;
}
