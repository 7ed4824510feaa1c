#pragma once

// Where the toolbar was left: posX and posY under the toolbar key of the
// user root, decimal text of the window's left and top edges.

#include <optional>

namespace quillcart {

struct StoredToolbarPosition {
  std::optional<int> x;  // empty when missing or not a whole number
  std::optional<int> y;
};

StoredToolbarPosition ReadToolbarPosition();

// Status of the store write, 0 for success.
long WriteToolbarPosition(int x, int y);

}  // namespace quillcart
