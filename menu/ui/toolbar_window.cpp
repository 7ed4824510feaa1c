/*
 * Builds the toolbar window from a background label, a caption label and one hidden ZoneHighlight
 * per entry in kZones. Each highlight holds its zone's lit picture, cut from the same background.
 * On each mouse move, the zone whose area holds the cursor is found, and ShowZone shows only that
 * highlight and its caption. A click on a shown highlight goes through ZoneClicked to a command or
 * a popup menu built from MenuItems. Presses on the background move the window, and show, hide,
 * minimise and close events read or write the stored position.
 */
#include "menu/ui/toolbar_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <vector>

#include "menu/toolbar_position.h"
#include "menu/ui/toolbar_pictures.h"
#include "services/ui/qt_text.h"

namespace quillcart {

namespace {

// area is the rectangle the cursor is tested against; highlight is where the lit picture lies and
// must match the button rectangle the background painted.
struct ToolbarZone {
  const char* name;  // the highlight's object name
  QRect area;
  QRect highlight;
  const char* caption;
  ToolbarSymbol symbol;
};

// These values index kZones and must follow its order, since ZoneClicked switches on the index
// each highlight was built with.
enum ZoneIndex { kPurchase, kViewCart, kCheckout, kOrders, kOptions, kAdmin, kMinimise, kExit };

// Areas are slightly larger than their highlights; exit's area (445, 0, 16, 16) lights the 12 x 12
// highlight before the cursor reaches the cross.
const ToolbarZone kZones[] = {
    {"purchase", {37, 6, 49, 50}, {40, 7, 44, 44}, "Insert Purchase Button", ToolbarSymbol::kPurchase},
    {"viewCart", {83, 6, 49, 50}, {85, 7, 44, 44}, "Insert View Shopping Cart Button", ToolbarSymbol::kViewCart},
    {"checkout", {128, 6, 49, 50}, {130, 7, 44, 44}, "ZOV Checkout Form", ToolbarSymbol::kCheckout},
    {"orders", {173, 6, 50, 50}, {175, 7, 44, 44}, "Insert Get Orders Button", ToolbarSymbol::kOrders},
    {"options", {219, 6, 49, 50}, {220, 7, 44, 44}, "ZOV Options", ToolbarSymbol::kOptions},
    {"admin", {12, 18, 27, 24}, {11, 18, 28, 24}, "ZOV Admin", ToolbarSymbol::kAdmin},
    {"minimise", {429, 3, 13, 12}, {430, 3, 12, 12}, "Minimize Quillcart", ToolbarSymbol::kMinimise},
    {"exit", {445, 0, 16, 16}, {446, 3, 12, 12}, "Exit Quillcart", ToolbarSymbol::kExit},
};

}  // namespace

// Accepting the press keeps it from reaching TToolbar::mousePressEvent, which would start a window
// move.
void ZoneHighlight::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ZoneHighlight::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left-button release inside the highlight counts, so pressing and then sliding off
  // cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

TToolbar::TToolbar(ToolbarCommands& commands, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), commands_(commands) {
  setObjectName("Toolbar");
  setWindowTitle("Quillcart");
  setFixedSize(kWidth, kHeight);
  setMouseTracking(true);

  // Kept in a local so every highlight is cut from the very pixels the background label shows.
  QPixmap picture = ToolbarBackground();
  background_ = new QLabel(this);
  background_->setObjectName("background");
  background_->setPixmap(picture);
  background_->setGeometry(0, 0, kWidth, kHeight);
  // The background and caption let mouse events through, so moves and presses reach the toolbar
  // itself.
  background_->setAttribute(Qt::WA_TransparentForMouseEvents);

  caption_ = new QLabel("...", this);
  caption_->setObjectName("caption");
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  font.setPixelSize(13);
  caption_->setFont(font);
  caption_->setStyleSheet("color: white; background: transparent;");
  caption_->setGeometry(20, 54, 250, 15);
  caption_->setAttribute(Qt::WA_TransparentForMouseEvents);

  // highlights_ and kZones both have eight entries, so i indexes both.
  for (int i = 0; i < static_cast<int>(highlights_.size()); ++i) {
    auto* highlight = new ZoneHighlight(this);
    highlight->setObjectName(kZones[i].name);
    highlight->setGeometry(kZones[i].highlight);
    highlight->setPixmap(ToolbarHighlight(kZones[i].symbol, picture, kZones[i].highlight));
    highlight->setCursor(Qt::PointingHandCursor);
    highlight->hide();
    // i is captured by value, so each highlight reports its own zone.
    connect(highlight, &ZoneHighlight::clicked, this, [this, i] { ZoneClicked(i); });
    highlights_[i] = highlight;
  }
}

QString TToolbar::captionText() const { return caption_->text(); }

// -1 hides every highlight and clears the caption; the zone must otherwise be below 8.
void TToolbar::ShowZone(int zone) {
  for (ZoneHighlight* highlight : highlights_) highlight->hide();
  caption_->clear();
  if (zone < 0) return;
  highlights_[zone]->show();
  caption_->setText(kZones[zone].caption);
}

void TToolbar::mouseMoveEvent(QMouseEvent* event) {
  // A release that went elsewhere (a dialog opened meanwhile) ends the drag.
  if (dragging_ && !(event->buttons() & Qt::LeftButton)) dragging_ = false;
  if (dragging_) {
    // Keeps the grab point under the cursor: the new top-left is the cursor minus the offset taken
    // at the press.
    move(event->globalPosition().toPoint() - drag_offset_);
    return;
  }
  QPoint at = event->position().toPoint();
  // Moves over a shown highlight come up here too: they change nothing.
  if (qobject_cast<ZoneHighlight*>(childAt(at))) return;
  // The first zone whose area holds the point wins; none leaves -1, which clears the toolbar.
  int found = -1;
  for (int i = 0; i < static_cast<int>(highlights_.size()); ++i) {
    if (kZones[i].area.contains(at)) {
      found = i;
      break;
    }
  }
  ShowZone(found);
}

void TToolbar::leaveEvent(QEvent*) {
  // The mouse left by the edge or onto a highlight; a highlight keeps its
  // zone lit.
  if (!childAt(mapFromGlobal(QCursor::pos()))) ShowZone(-1);
}

void TToolbar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The window system moves the window as if its title bar were dragged;
  // where it cannot (some platforms), the toolbar follows the mouse itself.
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  // The offset from the window's top-left to the press point; mouseMoveEvent subtracts it from
  // each cursor position.
  drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TToolbar::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void TToolbar::changeEvent(QEvent* event) {
  // Only the caption is cleared; any shown highlight stays until the next mouse move.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) caption_->clear();
  if (event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Minimised to the task bar: kept as the place to come back to.
    if (isMinimized() && !(change->oldState() & Qt::WindowMinimized)) WriteToolbarPosition(x(), y());
    else if (!isMinimized() && (change->oldState() & Qt::WindowMinimized)) RestorePosition();
  }
  QWidget::changeEvent(event);
}

void TToolbar::RestorePosition() {
  // Filled in primary-first order, each screen as its available geometry (without task bars).
  std::vector<ScreenArea> screens;
  QScreen* primary = QGuiApplication::primaryScreen();
  QList<QScreen*> all = QGuiApplication::screens();
  // The primary screen first: a toolbar with no stored place is centred there.
  if (primary) {
    all.removeAll(primary);
    all.prepend(primary);
  }
  for (QScreen* screen : all) {
    const QRect area = screen->availableGeometry();
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  // The stored position and the screens go to PlaceToolbar, which picks the place; the window's
  // fixed size is passed so it can fit it.
  const ToolbarPlace place = PlaceToolbar(ReadToolbarPosition(), screens, kWidth, kHeight);
  move(place.x, place.y);
}

void TToolbar::showEvent(QShowEvent* event) {
  // Runs on every show; main also calls RestorePosition before show, so the first show places the
  // window twice from the same stored value.
  RestorePosition();
  QWidget::showEvent(event);
}

void TToolbar::hideEvent(QHideEvent* event) {
  // Shown again later, the toolbar comes back where it was hidden.
  if (!isMinimized()) WriteToolbarPosition(x(), y());
  QWidget::hideEvent(event);
}

void TToolbar::closeEvent(QCloseEvent* event) {
  // Written before the close is accepted, so exit through the exit zone also stores the place.
  WriteToolbarPosition(x(), y());
  event->accept();
}

void TToolbar::ZoneClicked(int zone) {
  switch (zone) {
    case kPurchase: return commands_.Run(ToolbarCommand::kInsertPurchase);
    case kViewCart: return commands_.Run(ToolbarCommand::kInsertViewCart);
    case kCheckout: return OpenMenu(ToolbarMenu::kCheckout);
    case kOrders: return OpenMenu(ToolbarMenu::kOrders);
    case kOptions: return OpenMenu(ToolbarMenu::kOptions);
    case kAdmin: return OpenMenu(ToolbarMenu::kMain);
    // Minimise and exit act on the window directly, without going through commands_.
    case kMinimise: showMinimized(); return;
    case kExit: close(); return;
  }
}

void TToolbar::OpenMenu(ToolbarMenu which) {
  // The menu lives on the stack; exec blocks until it closes, and it is destroyed when OpenMenu
  // returns.
  QMenu menu(this);
  for (const ToolbarMenuItem& item : MenuItems(which)) {
    // An item with no caption becomes a separator.
    if (!item.caption) {
      menu.addSeparator();
      continue;
    }
    // The command is kept as an int in the action's data and cast back after exec.
    menu.addAction(ToQString(item.caption))->setData(static_cast<int>(item.command));
  }
  emit menuOpened(&menu);
  // The command runs once the menu is gone, so its dialog is not under it.
  if (QAction* chosen = menu.exec(QCursor::pos())) commands_.Run(static_cast<ToolbarCommand>(chosen->data().toInt()));
}

}  // namespace quillcart
