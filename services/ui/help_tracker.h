#pragma once

// The widget side of the rollover help: follows the mouse and the keyboard
// focus in the one attached dialog and writes the matching text of
// TheHelpSystem() into the dialog's help label.
//
// A control carries its help number as the property "helpContext" (set with
// SetHelpNumber); 0 means no help. A control without a number of its own
// (the inner parts of a combo box or a grid) speaks with its parent's.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;
class QWidget;

namespace quillcart {

class HelpSystem;

void SetHelpNumber(QWidget* control, int number);

// The number a control speaks with: its own, else the nearest of its
// parents' inside `dialog` (0 when none has one).
int HelpNumberOf(QWidget* control, QWidget* dialog);

class HelpTracker final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRevertMilliseconds = 15000;

  static HelpTracker& Instance();

  // Follows `dialog`, writing into `label`; shows the focused control's text
  // at once. A dialog attached before is let go.
  void Attach(QWidget* dialog, QLabel* label);

  // Stops following; the label keeps its text.
  void Detach();

  // The texts come from `help` (TheHelpSystem() unless a test swaps it).
  void SetHelpSystem(const HelpSystem* help) { help_ = help; }

  // The hover step: the control under the global point; a new non-zero
  // number shows its text and restarts the revert timer.
  void TrackAt(const QPoint& global_pos);

  // The focus step: the focused control's number, when it changed.
  void FocusUpdate();

  // The revert timer's step: back to the focused control's text.
  void Revert();

  QWidget* dialog() const { return dialog_; }
  int lastNumber() const { return last_number_; }
  QTimer& revertTimer() { return revert_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HelpTracker();
  void Show(int number);

  QPointer<QWidget> dialog_;
  QPointer<QLabel> label_;
  QTimer revert_;
  const HelpSystem* help_ = nullptr;
  int last_number_ = -1;
  QMetaObject::Connection focus_connection_;
};

// The library's calls: attach when a dialog is created, detach when it is
// destroyed.
void AttachHelp(QWidget* dialog, QLabel* label);
void DetachHelp();

}  // namespace quillcart
