#pragma once

// The two-column grids of the purchase dialog (gDraw for the options, gQty
// for the quantity discounts). A grid holds no text: it draws the dialog's
// row list and edits the focused cell in one of its two in-place boxes
// (label or quantity box for column 0, price box for column 1). Rows are
// numbered as in storefront/option_grid.h: grid row r is list row r - 1,
// the header being row 0.

#include <QAbstractButton>
#include <QPointer>
#include <QTableWidget>

#include <utility>

#include "storefront/option_grid.h"

class QAbstractButton;
class QLineEdit;

namespace quillcart {

class ListGrid final : public QTableWidget {
  Q_OBJECT

 public:
  // The grid owns its rows, so an edit stored while the dialog is torn down
  // (the box losing the focus as the window hides) always has them. `ok`
  // gets the focus on Esc.
  ListGrid(GridKind kind, GridList rows, QWidget* parent);

  const GridList& rows() const { return list_; }
  // Replaces the rows; the grid is redrawn by the next RefreshGrid.
  void SetRows(GridList rows) { list_ = std::move(rows); }

  void SetOkButton(QAbstractButton* ok) { ok_ = ok; }

  QLineEdit* textBox() const { return text_box_; }    // gridEdit / gridQEdit
  QLineEdit* priceBox() const { return price_box_; }  // gridPrice / gridQPrice

  // Row * 10 + column of the cell whose box was opened last; 0 for none.
  int editPosition() const { return edit_position_; }

  // Writes the open box's text back into the list.
  void StorePendingEdit();

  // Redraws from the list and puts the focus back on the remembered cell
  // (clamped to the rows there are).
  void RefreshGrid();

  // Focuses grid (row, column) and opens its box; a group row's price cell
  // sends the focus on as `arrival` says.
  void FocusCell(int row, int column, CellArrival arrival = CellArrival::kOther);

  // The grid row of the focused cell (0 when none).
  int currentGridRow() const;

  // Hides both boxes without storing.
  void HideBoxes();

  // Enables or disables the grid; disabling hides the boxes, enabling
  // refreshes and focuses row 1, column 0.
  void SetGridEnabled(bool enabled);

  // The buttons of the two pages.
  void AddGroup();
  void AddChoice();
  void RemoveOptionRow();
  void AddQuantityRow();
  void RemoveQuantityRow();

  // A row dragged from grid row `source` and dropped on `target`.
  void DropRow(int source, int target);

  // Draws one cell (the delegate's work).
  void DrawCell(QPainter* painter, const QRect& rect, int row, int column) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  QLineEdit* MakeBox(const char* name, int max_length);
  void Reload();
  void OpenBox(int row, int column);
  void Act(const GridAction& action, GridKey key);
  bool HandleBoxKey(QLineEdit* box, QKeyEvent* event);
  void LeavePriceBox();
  int RowAtViewport(const QPoint& pos) const;
  void EndDrag(const QPoint& viewport_pos);

  GridKind kind_;
  GridList list_;
  QLineEdit* text_box_ = nullptr;
  QLineEdit* price_box_ = nullptr;
  QPointer<QAbstractButton> ok_;
  int edit_position_ = 0;
  bool moving_ = false;
  int drag_source_ = 0;
  QPoint press_pos_;
  bool dragging_ = false;
};

// FormatPriceBox on an edit box: tidies the price text in place.
void FormatPriceBox(QLineEdit* box);

}  // namespace quillcart
