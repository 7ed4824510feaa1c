/*
 * Implements the two-column grids that draw a GridList and edit one cell at a time. The table
 * never opens its own editors. A cell is focused through FocusCell, which stores the open box's
 * text back into the list, hides both boxes and opens the matching box over the cell. It records
 * that cell in edit_position_ as row * 10 + column (row 3, column 1 is 31). The moving_ flag marks
 * box hiding and showing done by the grid itself, so the box's FocusOut does not store text at
 * those moments. Keys and mouse events reaching the boxes go through eventFilter, which moves
 * between cells, judges typed characters and drags option rows.
 */
#include "storefront/ui/list_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "services/prompts.h"
#include "services/ui/help_tracker.h"
#include "services/ui/key_filter.h"
#include "services/ui/qt_text.h"
#include "storefront/purchase_form_values.h"
#include "storefront/quantity_grid.h"

namespace quillcart {
namespace {

const QColor kGroupColour(160, 159, 255);  // the stored colour value 16752800

// A delegate that hands every painted cell to DrawCell, turning the model's 0-based row into a
// grid row.
class CellDelegate final : public QStyledItemDelegate {
 public:
  explicit CellDelegate(ListGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    grid_->DrawCell(painter, option.rect, index.row() + 1, index.column());
  }

 private:
  ListGrid* grid_;
};

// Shift+Tab may arrive either as Tab with Shift or as Backtab; both give kBackTab. Returns false
// for keys the grid does not handle, leaving key unset.
bool MapGridKey(const QKeyEvent* event, GridKey& key) {
  switch (event->key()) {
    case Qt::Key_Escape: key = GridKey::kEscape; return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = GridKey::kEnter; return true;
    case Qt::Key_Down: key = GridKey::kDown; return true;
    case Qt::Key_Up: key = GridKey::kUp; return true;
    case Qt::Key_Left: key = GridKey::kLeft; return true;
    case Qt::Key_Right: key = GridKey::kRight; return true;
    case Qt::Key_Tab: key = (event->modifiers() & Qt::ShiftModifier) ? GridKey::kBackTab : GridKey::kTab; return true;
    case Qt::Key_Backtab: key = GridKey::kBackTab; return true;
    default: return false;
  }
}

}  // namespace

void FormatPriceBox(QLineEdit* box) { box->setText(ToQString(FormatPriceText(FromQString(box->text())))); }

ListGrid::ListGrid(GridKind kind, GridList rows, QWidget* parent)
    : QTableWidget(parent), kind_(kind), list_(std::move(rows)) {
  setColumnCount(2);
  const bool options = kind == GridKind::kOptions;
  // The header texts and column widths depend on the kind; the header row is not counted among the
  // grid rows.
  setHorizontalHeaderLabels(options ? QStringList{QStringLiteral("Label"), QStringLiteral("Price Adjustment")}
                                    : QStringList{QStringLiteral("Quantity"),
                                                  QStringLiteral("Price for this Quantity and Above")});
  setColumnWidth(0, options ? 158 : 156);
  setColumnWidth(1, options ? 144 : 222);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(24);
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  // Qt's own editors never open; the two boxes are the only editors.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab is left to the boxes' key handling instead of moving Qt's current cell.
  setTabKeyNavigation(false);
  setItemDelegate(new CellDelegate(this));
  // Label boxes take 80 characters and quantity boxes 7; the price box takes 32767.
  text_box_ = MakeBox(options ? "gridEdit" : "gridQEdit", options ? 80 : 7);
  price_box_ = MakeBox(options ? "gridPrice" : "gridQPrice", 32767);
  FilterEdits(text_box_, options ? OptionLabelKey : QuantityBoxKey);
  // Sets the row count from the list before any cell is focused.
  Reload();
}

QLineEdit* ListGrid::MakeBox(const char* name, int max_length) {
  // The box is a child of the viewport, so visualRect coordinates place it directly over a cell.
  auto* box = new QLineEdit(viewport());
  box->setObjectName(QString::fromLatin1(name));
  box->setMaxLength(max_length);
  box->setFrame(false);
  box->hide();
  // Routes the box's keys, focus changes and mouse events to eventFilter.
  box->installEventFilter(this);
  return box;
}

void ListGrid::Reload() {
  setRowCount(static_cast<int>(list_.size()));
  viewport()->update();
}

int ListGrid::currentGridRow() const {
  // The open box's row wins over Qt's current cell, which may lag behind it.
  if (edit_position_ != 0) return edit_position_ / 10;
  return currentRow() >= 0 ? currentRow() + 1 : 0;
}

void ListGrid::HideBoxes() {
  // Hiding a focused box moves the focus; moving_ keeps eventFilter from storing at that moment.
  moving_ = true;
  text_box_->hide();
  price_box_->hide();
  moving_ = false;
}

void ListGrid::StorePendingEdit() {
  // Nothing is open when edit_position_ is 0. Column 1 is the price box, column 0 the text box.
  if (edit_position_ == 0) return;
  int row = edit_position_ / 10;
  int column = edit_position_ % 10;
  QLineEdit* box = column == 1 ? price_box_ : text_box_;
  PutCell(list_, row, column, FromQString(box->text()), kind_);
  viewport()->update();
}

void ListGrid::RefreshGrid() {
  // Does not store the open box; callers that keep typed text call StorePendingEdit first.
  // Example: with 3 rows and edit_position_ 51, the focus returns to row 3, column 1. With no cell
  // open it goes to row 1, column 0. With no rows nothing is focused.
  int last = static_cast<int>(list_.size());
  int row = std::clamp(edit_position_ / 10, 1, std::max(last, 1));
  int column = edit_position_ % 10;
  // Cleared before the boxes close, so nothing is stored twice.
  edit_position_ = 0;
  HideBoxes();
  Reload();
  if (row >= 1 && row <= last) FocusCell(row, column);
}

void ListGrid::FocusCell(int row, int column, CellArrival arrival) {
  int last = static_cast<int>(list_.size());
  if (last == 0) return;
  row = std::clamp(row, 1, last);
  // A group row's price cell cannot be edited; LeaveGroupPriceCell picks the cell to go to from
  // the direction of arrival.
  if (kind_ == GridKind::kOptions && column == 1 && IsGroupRow(list_, row)) {
    GridAction to = LeaveGroupPriceCell(list_, row, arrival);
    row = to.row;
    column = to.column;
  }
  // The options price box is tidied before its text is stored, so the list keeps the formatted
  // price.
  if (kind_ == GridKind::kOptions && !price_box_->isHidden()) FormatPriceBox(price_box_);
  StorePendingEdit();
  edit_position_ = 0;
  HideBoxes();
  {
    // setCurrentCell runs without emitting the table's signals.
    QSignalBlocker block(this);
    setCurrentCell(row - 1, column);
  }
  // A disabled grid moves its current cell but opens no box.
  if (isEnabled()) OpenBox(row, column);
}

void ListGrid::OpenBox(int row, int column) {
  QModelIndex index = model()->index(row - 1, column);
  // Scrolls first, so visualRect gives the cell's place on screen.
  scrollTo(index);
  QRect cell = visualRect(index);
  QLineEdit* box = column == 0 ? text_box_ : price_box_;
  QLineEdit* other = column == 0 ? price_box_ : text_box_;
  bool group = kind_ == GridKind::kOptions && IsGroupRow(list_, row);
  box->setGeometry(cell.adjusted(1, 1, -2, -2));
  // A group row shows its group name on the group colour instead of the cell text.
  SetWholeText(box, ToQString(group ? GroupName(list_[row - 1]) : GetCell(list_, row, column)));
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, group ? kGroupColour : QColor(Qt::white));
  box->setPalette(palette);
  moving_ = true;
  other->hide();
  box->show();
  box->setFocus();
  box->selectAll();  // typing replaces the cell, as in a box reached with the keyboard
  moving_ = false;
  // Set last, once the box is open; row 2, column 1 gives 21.
  edit_position_ = row * 10 + column;
}

void ListGrid::SetGridEnabled(bool enabled) {
  setEnabled(enabled);
  if (!enabled) {
    StorePendingEdit();
    edit_position_ = 0;
    HideBoxes();
    return;
  }
  // 10 is row 1, column 0, which RefreshGrid then focuses when there are rows.
  edit_position_ = 10;
  RefreshGrid();
}

void ListGrid::AddGroup() {
  StorePendingEdit();
  int row = AddOptionGroup(list_);
  RefreshGrid();
  // AddOptionGroup returns the grid row of the new group, whose label box is then opened.
  FocusCell(row, 0);
}

void ListGrid::AddChoice() {
  StorePendingEdit();
  int column = edit_position_ % 10;
  // Adds relative to the focused row, or row 1 when nothing is focused, and keeps the column.
  // Arriving downwards lets a group's price cell pass the focus on downwards.
  int row = AddOptionChoice(list_, std::max(currentGridRow(), 1));
  RefreshGrid();
  FocusCell(row, column, CellArrival::kDown);
}

void ListGrid::RemoveOptionRow() {
  int row = currentGridRow();
  if (row < 1 || row > static_cast<int>(list_.size())) return;
  if (IsGroupRow(list_, row)) {
    // Deleting a group row asks first; a No leaves the list unchanged, but the grid is still
    // refreshed.
    if (AskYesNo("Group Delete", "Are you sure you want to delete the group?")) DeleteOptionRow(list_, row);
  } else {
    DeleteOptionRow(list_, row);
  }
  RefreshGrid();
}

void ListGrid::AddQuantityRow() {
  StorePendingEdit();
  // Appends the same "~" row the quantity grid starts with.
  list_.push_back("~");
  RefreshGrid();
}

void ListGrid::RemoveQuantityRow() {
  DeleteQuantityRow(list_, currentGridRow());
  RefreshGrid();
}

void ListGrid::DropRow(int source, int target) {
  int last = static_cast<int>(list_.size());
  // A source outside the list is ignored; a target below the last row is clamped to it.
  if (source < 1 || target < 1 || source > last) return;
  target = std::min(target, last);
  // Stored before the move, so the typed text travels with its row.
  StorePendingEdit();
  int column = edit_position_ % 10;
  switch (JudgeDrag(list_, source, target)) {
    case DragVerdict::kMove:
      MoveRow(list_, source, target);
      // The remembered cell follows the moved row, so RefreshGrid focuses it there.
      edit_position_ = target * 10 + column;
      break;
    case DragVerdict::kRefuse:
      Prompts().Beep();
      break;
    case DragVerdict::kAskGroupMove:
      // After a group move or a refusal, edit_position_ keeps its old value, so the focus returns
      // to the same grid position.
      if (AskYesNo("Group Move", "Are you sure you want to move the whole group?")) MoveGroup(list_, source, target);
      break;
  }
  RefreshGrid();
}

void ListGrid::DrawCell(QPainter* painter, const QRect& rect, int row, int column) const {
  CellLook look = DescribeCell(kind_, list_, row, column);
  painter->save();
  if (look.group) {
    painter->fillRect(rect, kGroupColour);
  } else {
    painter->fillRect(rect, Qt::white);
    painter->setPen(QColor(160, 160, 160));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
  }
  // DescribeCell decides the text, alignment and whether the value shows red.
  painter->setPen(look.negative ? Qt::red : Qt::black);
  int flags = Qt::AlignVCenter | Qt::TextSingleLine | (look.right_aligned ? Qt::AlignRight : Qt::AlignLeft);
  painter->drawText(rect.adjusted(2, 0, -3, 0), flags, ToQString(look.text));
  painter->restore();
}

void ListGrid::Act(const GridAction& action, GridKey key) {
  switch (action.step) {
    // HandleBoxKey never passes kPass here, since it returns false for it.
    case GridStep::kNone:
    case GridStep::kPass:
      break;
    case GridStep::kFocusOk:
      if (ok_) ok_->setFocus();
      break;
    case GridStep::kMoveTo:
      FocusCell(action.row, action.column,
                key == GridKey::kDown ? CellArrival::kDown : key == GridKey::kUp ? CellArrival::kUp : CellArrival::kOther);
      break;
    case GridStep::kAppendRow:
      // The same store as in FocusCell, done here because the new row must exist before FocusCell
      // clamps the target row.
      if (kind_ == GridKind::kOptions && !price_box_->isHidden()) FormatPriceBox(price_box_);
      StorePendingEdit();
      // Cleared so FocusCell does not store the same box a second time.
      edit_position_ = 0;
      list_.push_back("~");
      Reload();
      FocusCell(action.row, action.column, CellArrival::kDown);
      break;
    case GridStep::kGridTab:
    case GridStep::kGridBackTab: {
      // Tab moves on from the cell whose box is open, as NextCell counts cells.
      int row = edit_position_ / 10;
      int column = edit_position_ % 10;
      GridAction next = NextCell(list_, row, column, action.step == GridStep::kGridBackTab);
      FocusCell(next.row, next.column, CellArrival::kOther);
      break;
    }
  }
}

bool ListGrid::HandleBoxKey(QLineEdit* box, QKeyEvent* event) {
  GridKey key;
  // Navigation keys are judged only while a box is open. Whether the caret sits at the start or
  // the end is passed on, so EditBoxKey can decide whether Left and Right leave the cell.
  if (MapGridKey(event, key) && edit_position_ != 0) {
    GridAction action = EditBoxKey(kind_, list_, edit_position_ / 10, edit_position_ % 10, key,
                                   box->cursorPosition() == 0, box->cursorPosition() == box->text().size());
    // Returning true swallows the key; kPass lets the box handle the key itself.
    if (action.step != GridStep::kPass) {
      Act(action, key);
      return true;
    }
    return false;
  }
  QString text = event->text();
  // Keys that give no single printable character, other than Backspace, pass to the box unjudged.
  if (text.size() != 1 || !text[0].isPrint()) {
    if (event->key() != Qt::Key_Backspace) return false;
  }
  // Backspace is judged as '\b'; any other character by its first byte.
  char typed = event->key() == Qt::Key_Backspace ? '\b' : FromQString(text)[0];
  KeyVerdict verdict = box == price_box_ ? PriceBoxKey(typed)
                       : kind_ == GridKind::kOptions ? OptionLabelKey(typed)
                                                     : QuantityBoxKey(typed);
  // An accepted key goes on to the box; a refused one is swallowed, with a beep when the verdict
  // asks for one.
  if (verdict.accept) return false;
  if (verdict.beep) Prompts().Beep();
  return true;
}

void ListGrid::LeavePriceBox() {
  // The options grid stores the tidied price; the quantity grid stores the text as typed and
  // tidies only the box.
  if (kind_ == GridKind::kOptions) {
    FormatPriceBox(price_box_);
    StorePendingEdit();
  } else {
    StorePendingEdit();
    FormatPriceBox(price_box_);
  }
}

int ListGrid::RowAtViewport(const QPoint& pos) const {
  int last = static_cast<int>(list_.size());
  int row = rowAt(pos.y());
  // A point above the rows drops on row 1 and one below them on the last row; for example, y = -5
  // gives 1.
  if (row < 0) return pos.y() < 0 ? 1 : last;
  return row + 1;
}

void ListGrid::EndDrag(const QPoint& viewport_pos) {
  // The drag state is cleared before DropRow, which may ask a question or beep, and which
  // refreshes the grid.
  dragging_ = false;
  viewport()->unsetCursor();
  int source = drag_source_;
  drag_source_ = 0;
  DropRow(source, RowAtViewport(viewport_pos));
}

bool ListGrid::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  // Events of any other object go on to the table unchanged.
  if (box != text_box_ && box != price_box_) return QTableWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
      return HandleBoxKey(box, static_cast<QKeyEvent*>(event));
    case QEvent::FocusOut:
      // Skipped while the grid itself hides or shows the boxes, and for a box already hidden.
      if (!moving_ && !box->isHidden()) {
        // The typed text counts as soon as the box is left.
        if (box == price_box_) LeavePriceBox();
        else StorePendingEdit();
      }
      break;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && kind_ == GridKind::kOptions)
        drag_source_ = edit_position_ / 10;
      break;
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      QPoint pos = mouse->position().toPoint();
      // Inside the box the mouse selects text; leaving it upwards or
      // downwards with the button held drags the row.
      if (!dragging_ && drag_source_ != 0 && (mouse->buttons() & Qt::LeftButton) &&
          (pos.y() < 0 || pos.y() >= box->height())) {
        // The price box is tidied and the text stored before the drag starts, since the boxes
        // close when the row is dropped.
        if (box == price_box_) FormatPriceBox(price_box_);
        StorePendingEdit();
        dragging_ = true;
        viewport()->setCursor(Qt::DragMoveCursor);
      }
      // Moves are swallowed while dragging, so the box does not select text.
      if (dragging_) return true;
      break;
    }
    case QEvent::MouseButtonRelease:
      if (dragging_) {
        // The release position is mapped from box coordinates to viewport coordinates before the
        // drop row is found.
        EndDrag(box->mapTo(viewport(), static_cast<QMouseEvent*>(event)->position().toPoint()));
        return true;
      }
      // A release without a drag ends any possible drag.
      drag_source_ = 0;
      break;
    default:
      break;
  }
  return QTableWidget::eventFilter(watched, event);
}

void ListGrid::mousePressEvent(QMouseEvent* event) {
  QModelIndex index = indexAt(event->position().toPoint());
  // Only a left press on a real cell does anything. The base handler is not called, so Qt's own
  // press handling does not run.
  if (!index.isValid() || event->button() != Qt::LeftButton) return;
  FocusCell(index.row() + 1, index.column(), CellArrival::kOther);
  if (kind_ == GridKind::kOptions) {
    // Only option rows can be dragged; the press point is kept for the drag-distance test.
    drag_source_ = index.row() + 1;
    press_pos_ = event->position().toPoint();
  }
}

void ListGrid::mouseMoveEvent(QMouseEvent* event) {
  if (drag_source_ != 0 && !dragging_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - press_pos_).manhattanLength() >= QApplication::startDragDistance()) {
    dragging_ = true;
    viewport()->setCursor(Qt::DragMoveCursor);
  }
}

void ListGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) EndDrag(event->position().toPoint());
  drag_source_ = 0;
}

void ListGrid::keyPressEvent(QKeyEvent* event) {
  GridKey key;
  // Up and Down on the table itself move by one row; FocusCell clamps the row into the list.
  int row = std::max(currentGridRow(), 1);
  int column = std::max(currentColumn(), 0);
  if (MapGridKey(event, key) && (key == GridKey::kDown || key == GridKey::kUp)) {
    FocusCell(key == GridKey::kDown ? row + 1 : row - 1, column,
              key == GridKey::kDown ? CellArrival::kDown : CellArrival::kUp);
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void ListGrid::focusInEvent(QFocusEvent* event) {
  QTableWidget::focusInEvent(event);
  // When the focus lands on the table with no box open, the box of the current cell opens, or row
  // 1, column 0 when there is none.
  if (isEnabled() && text_box_->isHidden() && price_box_->isHidden() && !list_.empty())
    FocusCell(std::max(currentGridRow(), 1), std::max(currentColumn(), 0));
}

}  // namespace quillcart
