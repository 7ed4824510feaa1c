/*
 * Keeps one tracker for the whole process, following one dialog at a time. Attach installs an
 * application-wide event filter and a focusChanged connection, and Detach removes both. Mouse
 * enters and moves inside the dialog reach TrackAt, and focus changes reach FocusUpdate; both
 * resolve a help number with HelpNumberOf and write its text through Show. last_number_ keeps the
 * same text from being written twice. The single-shot revert timer, started only by hover, brings
 * back the focused control's text after 15 seconds.
 */
#include "services/ui/help_tracker.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include "services/help_system.h"
#include "services/ui/qt_text.h"

namespace quillcart {
namespace {

constexpr const char* kHelpProperty = "helpContext";

}  // namespace

void SetHelpNumber(QWidget* control, int number) {
  if (control) control->setProperty(kHelpProperty, number);
}

// The isValid test tells an explicit 0 from a missing property, since toInt of an invalid value is
// also 0. The walk ends at `dialog`, so parents outside it are never asked.
int HelpNumberOf(QWidget* control, QWidget* dialog) {
  for (QWidget* w = control; w; w = w->parentWidget()) {
    int number = w->property(kHelpProperty).toInt();
    if (number != 0 || w->property(kHelpProperty).isValid()) return number;
    if (w == dialog) break;
  }
  return 0;
}

HelpTracker& HelpTracker::Instance() {
  // Created on the first call and never deleted.
  static HelpTracker* tracker = new HelpTracker;
  return *tracker;
}

HelpTracker::HelpTracker() {
  revert_.setSingleShot(true);
  revert_.setInterval(kRevertMilliseconds);
  connect(&revert_, &QTimer::timeout, this, &HelpTracker::Revert);
}

void HelpTracker::Attach(QWidget* dialog, QLabel* label) {
  Detach();
  dialog_ = dialog;
  label_ = label;
  if (qApp) {
    qApp->installEventFilter(this);
    focus_connection_ = connect(qApp, &QApplication::focusChanged, this, &HelpTracker::FocusUpdate);
  }
  // Resetting to -1 makes the FocusUpdate below write the text even when the number equals one
  // shown for an earlier dialog.
  last_number_ = -1;
  FocusUpdate();
}

void HelpTracker::Detach() {
  revert_.stop();
  if (qApp) qApp->removeEventFilter(this);
  disconnect(focus_connection_);
  dialog_ = nullptr;
  label_ = nullptr;
}

void HelpTracker::Show(int number) {
  std::string text;
  const HelpSystem& help = help_ ? *help_ : TheHelpSystem();
  help.HelpText(number, text);
  // Windows line ends in the help text become plain newlines for the label.
  if (label_) label_->setText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void HelpTracker::FocusUpdate() {
  if (dialog_) {
    if (QWidget* focused = dialog_->focusWidget()) {
      int number = HelpNumberOf(focused, dialog_);
      // After a hover, last_number_ holds the hovered number, so a Revert that calls this finds a
      // difference and restores the focused control's text.
      if (number != last_number_) {
        last_number_ = number;
        Show(number);
      }
    }
  }
  // A focus change also cancels any pending revert.
  revert_.stop();
}

void HelpTracker::Revert() {
  // Acts only while the dialog is still shown and has a focused control.
  if (dialog_ && dialog_->isVisible() && dialog_->focusWidget()) FocusUpdate();
  revert_.stop();
}

void HelpTracker::TrackAt(const QPoint& global_pos) {
  if (!dialog_) return;
  QWidget* under = dialog_->childAt(dialog_->mapFromGlobal(global_pos));
  if (!under) return;
  int number = HelpNumberOf(under, dialog_);
  // Controls with number 0 keep the last text. Only a new non-zero number restarts the timer.
  if (number != 0 && number != last_number_) {
    revert_.start();
    last_number_ = number;
    Show(number);
  }
}

bool HelpTracker::eventFilter(QObject* watched, QEvent* event) {
  // Enter reaches disabled controls too, so their help shows as well.
  if (dialog_ && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) &&
      watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == dialog_ || dialog_->isAncestorOf(widget)) {
      QPointF global = event->type() == QEvent::Enter ? static_cast<QEnterEvent*>(event)->globalPosition()
                                                      : static_cast<QMouseEvent*>(event)->globalPosition();
      TrackAt(global.toPoint());
    }
  }
  // Events are only observed, never consumed, so every widget still gets them.
  return false;
}

void AttachHelp(QWidget* dialog, QLabel* label) { HelpTracker::Instance().Attach(dialog, label); }

void DetachHelp() { HelpTracker::Instance().Detach(); }

}  // namespace quillcart
