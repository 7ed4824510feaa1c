#pragma once

// The toolbar's pictures, drawn here: the background with the eight zone
// symbols, and the highlight laid over a zone.

#include <QPixmap>
#include <QRect>

namespace quillcart {

enum class ToolbarSymbol { kPurchase, kViewCart, kCheckout, kOrders, kOptions, kAdmin, kMinimise, kExit };

// The whole background, 464 x 74; each symbol drawn inside its zone.
QPixmap ToolbarBackground();

// The highlight of `symbol`: the picture of `area` of the background, lit.
QPixmap ToolbarHighlight(ToolbarSymbol symbol, const QPixmap& background, const QRect& area);

}  // namespace quillcart
