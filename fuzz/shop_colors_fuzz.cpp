// Colour texts on any bytes: a text that is read must hold 28 values in the
// colour range and write back to a text that reads the same; a refused one
// leaves the values alone and says why.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/shop_colors.h"

using namespace quillcart;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ShopColors before = UnsetShopColors();
  ShopColors colors = before;
  std::string problem;
  if (!ParseShopColors(text, colors, problem)) {
    if (colors != before || problem.empty()) std::abort();
    return 0;
  }
  for (std::int32_t value : colors) {
    if (value != kColorNotSet && (value < 0 || value > kLargestColor)) std::abort();
  }
  ShopColors again = before;
  if (!ParseShopColors(ShopColorsText(colors), again, problem) || again != colors) std::abort();

  const PreviewColors preview = PreviewColorsFor(colors);
  for (const PartColors& part : preview.parts) {
    if (part.text > kLargestColor || part.background > kLargestColor) std::abort();
  }
  if (preview.link > kLargestColor || VisitedLinkColor(colors) > kLargestColor) std::abort();
  return 0;
}
