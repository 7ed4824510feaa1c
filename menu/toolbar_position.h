#pragma once

// Where the toolbar was left: posX and posY under the toolbar key of the
// user root, decimal text of the window's left and top edges.

#include <optional>
#include <vector>

namespace quillcart {

struct StoredToolbarPosition {
  std::optional<int> x;  // empty when missing or not a whole number
  std::optional<int> y;
};

StoredToolbarPosition ReadToolbarPosition();

// Status of the store write, 0 for success.
long WriteToolbarPosition(int x, int y);

// A screen's usable area in desktop pixels.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct ToolbarPlace {
  int x = 0;
  int y = 0;
  bool operator==(const ToolbarPlace&) const = default;
};

// Where a toolbar of `width` x `height` goes: each stored edge as stored, an
// edge not stored as centred on the first screen (the primary). A toolbar
// that would not lie wholly on one screen is moved onto the screen it
// overlaps most (or, overlapping none, the nearest), just far enough to be
// whole there: a position stored for a screen that is gone never leaves it
// out of sight. With no screens the stored place is kept.
ToolbarPlace PlaceToolbar(const StoredToolbarPosition& stored, const std::vector<ScreenArea>& screens, int width,
                          int height);

}  // namespace quillcart
