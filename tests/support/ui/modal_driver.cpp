/*
 * A zero-interval single-shot timer is set at construction. Its timeout runs Act from the next
 * event loop that spins, such as the one inside a dialog's exec. Act waits up to five seconds for
 * an active modal widget, runs the action on it, and closes the dialog itself if the action left
 * it visible. Click and ClickButtonWithText find a button by object name or by visible text.
 */
#include "tests/support/ui/modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

namespace quillcart::testing {

ModalDriver::ModalDriver(std::function<void(QWidget*)> action) : action_(std::move(action)) {
  timer_.setSingleShot(true);
  timer_.setInterval(0);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
  timer_.start();
}

// Stopping the timer keeps a driver that never fired from running Act on a destroyed object.
ModalDriver::~ModalDriver() { timer_.stop(); }

void ModalDriver::Act() {
  QWidget* modal = nullptr;
  // qWaitFor processes events while it polls, so a dialog that is still opening can become active.
  bool shown = QTest::qWaitFor(
      [&modal] {
        modal = QApplication::activeModalWidget();
        return modal != nullptr;
      },
      5000);
  if (!shown) {
    ADD_FAILURE() << "no modal dialog was shown";
    return;
  }
  ran_ = true;
  // The QPointer becomes null if the action deletes the dialog, so the check below never touches a
  // freed widget.
  QPointer<QWidget> dialog(modal);
  action_(modal);
  // An action that left its dialog open would hang the test: close it.
  if (dialog && dialog->isVisible()) {
    ADD_FAILURE() << "the action left the dialog " << dialog->objectName().toStdString() << " open";
    // reject ends the dialog's exec with a rejected result.
    if (auto* as_dialog = qobject_cast<QDialog*>(dialog.data())) as_dialog->reject();
    else dialog->close();
  }
}

void Click(QWidget* dialog, const char* name) {
  // Child already reports a missing button, so no failure is added here.
  if (auto* button = Child<QAbstractButton>(dialog, name)) button->click();
}

void ClickButtonWithText(QWidget* dialog, const QString& text) {
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    // Removing '&' drops mnemonic markers, so the button text "&Yes" matches "Yes".
    if (button->text().remove(QLatin1Char('&')) == text) {
      button->click();
      return;
    }
  }
  ADD_FAILURE() << "the dialog has no button " << text.toStdString();
}

}  // namespace quillcart::testing
