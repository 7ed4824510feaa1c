/*
 * Keeps the toolbar's position as decimal text in the store and decides where to show the toolbar.
 * Reading gives two optional numbers. PlaceToolbar starts from the first screen's centre and
 * replaces each stored edge. It keeps the result if some screen holds it whole. Otherwise it
 * clamps the result onto the screen it overlaps most or, with no overlap, the screen whose area
 * lies nearest the toolbar's centre.
 */
#include "menu/toolbar_position.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "services/store.h"

namespace quillcart {
namespace {

std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  // Leading spaces, a plus sign and trailing text are all rejected, so "12px" gives no value; an
  // out-of-range number also gives none.
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

StoredToolbarPosition ReadToolbarPosition() {
  std::vector<std::string> texts = ReadRegistryTexts(kUserRoot, kToolbarKeyPath, {"posX", "posY"});
  return {WholeNumber(texts[0]), WholeNumber(texts[1])};
}

namespace {

long long Overlap(const ScreenArea& s, int x, int y, int width, int height) {
  // A zero or negative side means the rectangles do not meet, which makes the overlap 0.
  const long long w = std::min<long long>(s.x + s.width, x + width) - std::max(s.x, x);
  const long long h = std::min<long long>(s.y + s.height, y + height) - std::max(s.y, y);
  return w > 0 && h > 0 ? w * h : 0;
}

// How far the toolbar's centre lies outside the screen (0 inside).
long long Distance(const ScreenArea& s, int x, int y, int width, int height) {
  const long long cx = x + width / 2;
  const long long cy = y + height / 2;
  const long long dx = cx < s.x ? s.x - cx : cx > s.x + s.width ? cx - (s.x + s.width) : 0;
  const long long dy = cy < s.y ? s.y - cy : cy > s.y + s.height ? cy - (s.y + s.height) : 0;
  // The squared distance is only compared, so no square root is needed.
  return dx * dx + dy * dy;
}

// With at = 1900, size = 200, start = 0 and extent = 1920, the result is min(1900, 1720) = 1720.
// With size = 2000 the min gives -80 and the max returns 0.
int Into(int at, int size, int start, int extent) {
  // A toolbar wider than the screen keeps its left (top) edge on it.
  return std::max(start, std::min(at, start + extent - size));
}

}  // namespace

ToolbarPlace PlaceToolbar(const StoredToolbarPosition& stored, const std::vector<ScreenArea>& screens, int width,
                          int height) {
  ToolbarPlace place;
  if (!screens.empty()) {
    place.x = screens[0].x + (screens[0].width - width) / 2;
    place.y = screens[0].y + (screens[0].height - height) / 2;
  }
  if (stored.x) place.x = *stored.x;
  if (stored.y) place.y = *stored.y;
  if (screens.empty()) return place;
  const long long whole = static_cast<long long>(width) * height;
  const ScreenArea* best = nullptr;
  long long best_overlap = 0;
  for (const ScreenArea& screen : screens) {
    const long long overlap = Overlap(screen, place.x, place.y, width, height);
    // Full overlap means one screen holds the whole toolbar, so the place is returned unchanged.
    if (overlap == whole) return place;
    if (overlap > best_overlap) {
      best = &screen;
      best_overlap = overlap;
    }
  }
  if (!best) {
    for (const ScreenArea& screen : screens) {
      // A strict < keeps the earlier screen on ties.
      if (!best || Distance(screen, place.x, place.y, width, height) < Distance(*best, place.x, place.y, width, height))
        best = &screen;
    }
  }
  place.x = Into(place.x, width, best->x, best->width);
  place.y = Into(place.y, height, best->y, best->height);
  return place;
}

long WriteToolbarPosition(int x, int y) {
  return WriteRegistryTexts(kUserRoot, kToolbarKeyPath,
                            {{"posX", std::to_string(x)}, {"posY", std::to_string(y)}});
}

}  // namespace quillcart
