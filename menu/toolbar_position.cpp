#include "menu/toolbar_position.h"

#include <charconv>
#include <string>

#include "services/store.h"

namespace quillcart {
namespace {

std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

StoredToolbarPosition ReadToolbarPosition() {
  std::vector<std::string> texts = ReadRegistryTexts(kUserRoot, kToolbarKeyPath, {"posX", "posY"});
  return {WholeNumber(texts[0]), WholeNumber(texts[1])};
}

long WriteToolbarPosition(int x, int y) {
  return WriteRegistryTexts(kUserRoot, kToolbarKeyPath,
                            {{"posX", std::to_string(x)}, {"posY", std::to_string(y)}});
}

}  // namespace quillcart
