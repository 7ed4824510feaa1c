#pragma once

// The price a page's own text shows beside a store button: what the shopper
// reads before pressing it. A button whose price was changed while the text
// beside it was not charges what the page does not say.

#include <cstddef>
#include <optional>
#include <string>

namespace quillcart {

// How far from a button's form its text still speaks of it, in characters
// of visible text.
inline constexpr std::size_t kNearbyTextLength = 300;

struct PagePrice {
  std::string text;  // as written, "$8.50"
  double value = 0;
};

// The amount written with a "$" in the visible text of `page` (tags and
// comments left out) nearest to the form that spans [form_begin, form_end):
// the last one before it, unless one after it lies closer. Only text up to
// kNearbyTextLength characters away counts, and never text inside another
// form. Nothing when no amount is written near it.
std::optional<PagePrice> NearbyPagePrice(const std::string& page, std::size_t form_begin, std::size_t form_end);

// The end of the form that starts at `form_begin`: just past its "</form>",
// or the end of the page when it has none.
std::size_t FormEnd(const std::string& page, std::size_t form_begin);

}  // namespace quillcart
