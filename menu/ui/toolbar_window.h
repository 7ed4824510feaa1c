#pragma once

// The floating toolbar: one borderless, always-on-top picture with hot zones
// that show a highlight and a caption under the mouse; a click on a
// highlight runs a command or opens a command menu at the cursor. Dragging
// the background moves the window. It opens where it was last closed and
// writes its place when it closes.

#include <QLabel>
#include <QPixmap>
#include <QPoint>

#include <array>

#include "menu/toolbar_commands.h"

class QMenu;

namespace quillcart {

// A highlight picture: it lies over its zone and carries the zone's click.
class ZoneHighlight final : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  // Taken here, so that a click never starts a drag of the toolbar.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TToolbar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 464;
  static constexpr int kHeight = 74;

  explicit TToolbar(ToolbarCommands& commands, QWidget* parent = nullptr);

  // The caption line's text, for tests and the window title alike.
  QString captionText() const;

  // Puts the window where it was last closed or hidden; centred on the
  // screen when nothing (or something that is not a whole number) is stored;
  // always wholly on a screen. Runs again each time the toolbar is shown.
  void RestorePosition();

 signals:
  // A command menu was opened; the test drives it, the user clicks it.
  void menuOpened(QMenu* menu);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowZone(int zone);
  void ZoneClicked(int zone);
  void OpenMenu(ToolbarMenu menu);

  ToolbarCommands& commands_;
  QLabel* background_ = nullptr;
  QLabel* caption_ = nullptr;
  std::array<ZoneHighlight*, 8> highlights_{};
  bool dragging_ = false;
  QPoint drag_offset_;
};

}  // namespace quillcart
