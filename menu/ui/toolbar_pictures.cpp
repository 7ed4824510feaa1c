/*
 * Paints the toolbar's pictures with QPainter. ToolbarBackground draws the whole 464 x 74 strip:
 * gradient, caption band, five button tiles, three small symbols and the name. ToolbarHighlight
 * copies one area out of that finished background and paints a lit frame and the symbol again over
 * it. Both go through DrawSymbol, which sends each ToolbarSymbol to a routine that draws inside a
 * given box, so a symbol given the same box lands in the same place on the background and on its
 * highlight.
 */
#include "menu/ui/toolbar_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <initializer_list>

namespace quillcart {
namespace {

const QColor kInk(250, 248, 240);
const QColor kGold(246, 190, 70);

// A line through the points, one stroke.
QPainterPath Through(std::initializer_list<QPointF> points) {
  QPainterPath path;
  // The first point starts the path with moveTo and each later one extends it with lineTo. An
  // empty list gives an empty path, and repeating the first point at the end closes the outline.
  for (const QPointF& point : points) path.elementCount() == 0 ? path.moveTo(point) : path.lineTo(point);
  return path;
}

// Coordinates are on a 44-unit grid scaled by s = width / 44, so a 44-wide box draws at scale 1
// and an 88-wide one at scale 2; the box height is not used. plus picks the gold plus badge,
// otherwise a gold bar across the basket is drawn.
void DrawCart(QPainter& p, const QRectF& box, bool plus) {
  QPointF o = box.topLeft();
  qreal s = box.width() / 44.0;
  // Maps grid point (x, y) to the box's top-left plus the scaled offset; in the box (40, 7, 44,
  // 44), at(5, 10) is (45, 17).
  auto at = [&](qreal x, qreal y) { return o + QPointF(x * s, y * s); };
  p.setPen(QPen(kInk, 2.6 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // Handle and basket are one stroke, so the round joins link them without gaps.
  p.drawPath(Through({at(5, 10), at(10, 10), at(15, 29), at(34, 29), at(38, 15), at(12, 15)}));
  p.setBrush(kInk);
  p.drawEllipse(at(17, 35), 2.4 * s, 2.4 * s);
  p.drawEllipse(at(31, 35), 2.4 * s, 2.4 * s);
  if (plus) {
    // The disc has no pen, so the gold badge gets no ink outline before the dark plus goes on it.
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(at(34, 8), 7 * s, 7 * s);
    p.setPen(QPen(QColor(40, 40, 40), 2.4 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(34, 4), at(34, 12));
    p.drawLine(at(30, 8), at(38, 8));
  } else {
    p.setPen(QPen(kGold, 2.2 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(18, 22), at(32, 22));
  }
}

// Offsets here are plain pixels, not scaled, so the clipboard fits only a box about 44 wide; the
// box's size is ignored.
void DrawCheckout(QPainter& p, const QRectF& box) {
  QPointF o = box.topLeft();
  auto at = [&](qreal x, qreal y) { return o + QPointF(x, y); };
  p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(at(10, 7), QSizeF(24, 31)), 3, 3);
  p.setBrush(kGold);
  p.drawRoundedRect(QRectF(at(16, 4), QSizeF(12, 6)), 2, 2);
  p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
  // Three rows at y 17, 23 and 29 stand for the form's lines.
  for (int row = 0; row < 3; ++row) p.drawLine(at(15, 17 + row * 6), at(29, 17 + row * 6));
}

void DrawOrders(QPainter& p, const QRectF& box) {
  QPointF o = box.topLeft();
  auto at = [&](qreal x, qreal y) { return o + QPointF(x, y); };
  p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // Seven points, the last repeating the first, close the box outline; the next two strokes draw
  // its inner edges.
  p.drawPath(Through({at(7, 16), at(22, 9), at(37, 16), at(37, 33), at(22, 40), at(7, 33), at(7, 16)}));
  p.drawPath(Through({at(7, 16), at(22, 23), at(37, 16)}));
  p.drawLine(at(22, 23), at(22, 40));
  p.setPen(QPen(kGold, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({at(26, 31), at(29, 34), at(34, 27)}));
}

void DrawOptions(QPainter& p, const QRectF& box) {
  QPointF c = box.center();
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // Each of the eight teeth is drawn at the origin after translating to the centre and rotating by
  // 45 degrees per tooth; save and restore stop the rotations from adding up.
  for (int tooth = 0; tooth < 8; ++tooth) {
    p.save();
    p.translate(c);
    p.rotate(tooth * 45.0);
    p.drawRoundedRect(QRectF(-3, -15, 6, 8), 1.5, 1.5);
    p.restore();
  }
  p.drawEllipse(c, 10.5, 10.5);
  p.setBrush(QColor(22, 86, 96));
  p.drawEllipse(c, 4.5, 4.5);
}

void DrawAdmin(QPainter& p, const QRectF& box) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  // Three 3-pixel bars, 6 apart and inset 5 on each side; in the admin box (11, 18, 28, 24) they
  // run from x 16 to 34 at y 23, 29 and 35.
  for (int bar = 0; bar < 3; ++bar)
    p.drawRoundedRect(QRectF(box.left() + 5, box.top() + 5 + bar * 6, box.width() - 10, 3), 1.5, 1.5);
}

void DrawMinimise(QPainter& p, const QRectF& box) {
  p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(box.left() + 3, box.bottom() - 3), QPointF(box.right() - 3, box.bottom() - 3));
}

void DrawExit(QPainter& p, const QRectF& box) {
  p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
  QRectF inner = box.adjusted(3, 3, -3, -3);
  p.drawLine(inner.topLeft(), inner.bottomRight());
  p.drawLine(inner.topRight(), inner.bottomLeft());
}

// There is no default case, so a value outside the eight draws nothing.
void DrawSymbol(QPainter& p, ToolbarSymbol symbol, const QRectF& box) {
  switch (symbol) {
    case ToolbarSymbol::kPurchase: return DrawCart(p, box, true);
    case ToolbarSymbol::kViewCart: return DrawCart(p, box, false);
    case ToolbarSymbol::kCheckout: return DrawCheckout(p, box);
    case ToolbarSymbol::kOrders: return DrawOrders(p, box);
    case ToolbarSymbol::kOptions: return DrawOptions(p, box);
    case ToolbarSymbol::kAdmin: return DrawAdmin(p, box);
    case ToolbarSymbol::kMinimise: return DrawMinimise(p, box);
    case ToolbarSymbol::kExit: return DrawExit(p, box);
  }
}

}  // namespace

QPixmap ToolbarBackground() {
  QPixmap picture(464, 74);
  // The fill gives the pixels outside the rounded rectangle's corners a dark colour.
  picture.fill(QColor(14, 52, 60));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient shade(0, 0, 0, 74);
  shade.setColorAt(0, QColor(36, 118, 128));
  shade.setColorAt(0.7, QColor(20, 78, 88));
  shade.setColorAt(1, QColor(12, 46, 54));
  p.setPen(QPen(QColor(8, 30, 36), 1));
  p.setBrush(shade);
  // The half-pixel offset puts the 1-pixel pen on pixel centres, so the border stays sharp with
  // antialiasing.
  p.drawRoundedRect(QRectF(0.5, 0.5, 463, 73), 9, 9);
  // The strip under the buttons carries the caption line.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRect(QRectF(8, 53, 448, 17));
  // The buttons.
  const QRectF buttons[] = {{40, 7, 44, 44}, {85, 7, 44, 44}, {130, 7, 44, 44}, {175, 7, 44, 44}, {220, 7, 44, 44}};
  const ToolbarSymbol symbols[] = {ToolbarSymbol::kPurchase, ToolbarSymbol::kViewCart, ToolbarSymbol::kCheckout,
                                   ToolbarSymbol::kOrders, ToolbarSymbol::kOptions};
  // Both arrays have five entries, one per button tile.
  for (int i = 0; i < 5; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    // The translucent tile is inset 2 pixels, so neighbouring tiles 45 apart show a gap.
    p.drawRoundedRect(buttons[i].adjusted(2, 2, -2, -2), 7, 7);
    DrawSymbol(p, symbols[i], buttons[i]);
  }
  DrawSymbol(p, ToolbarSymbol::kAdmin, QRectF(11, 18, 28, 24));
  DrawSymbol(p, ToolbarSymbol::kMinimise, QRectF(430, 3, 12, 12));
  DrawSymbol(p, ToolbarSymbol::kExit, QRectF(446, 3, 12, 12));
  // The name.
  QFont name("DejaVu Serif");
  name.setPixelSize(26);
  name.setItalic(true);
  name.setBold(true);
  p.setFont(name);
  p.setPen(kInk);
  p.drawText(QRectF(272, 8, 160, 32), Qt::AlignLeft | Qt::AlignVCenter, "Quillcart");
  QFont tagline("DejaVu Sans");
  tagline.setPixelSize(10);
  p.setFont(tagline);
  p.setPen(kGold);
  p.drawText(QRectF(274, 36, 160, 14), Qt::AlignLeft | Qt::AlignVCenter, "your page, your shop");
  return picture;
}

QPixmap ToolbarHighlight(ToolbarSymbol symbol, const QPixmap& background, const QRect& area) {
  // Painting on the copy leaves the background untouched, so one background can feed all eight
  // highlights.
  QPixmap picture = background.copy(area);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kGold, 1.5));
  p.setBrush(QColor(255, 255, 255, 48));
  // The 0.75 inset keeps the 1.5-pixel frame wholly inside the picture.
  p.drawRoundedRect(QRectF(picture.rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
  // The symbol is drawn again over the translucent white, so it is not dimmed by the lit layer.
  DrawSymbol(p, symbol, QRectF(0, 0, area.width(), area.height()));
  return picture;
}

}  // namespace quillcart
