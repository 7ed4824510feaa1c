#pragma once

// Drives the modal dialog that the code under test opens with exec(): a
// zero-delay timer fires inside the dialog's own event loop, waits for the
// modal widget to be active (a condition, never a fixed delay) and hands it
// to the test's action, which must close it.
//
//   ModalDriver answer([](QWidget* dialog) { Click(dialog, "Button2"); });
//   EXPECT_TRUE(BeginCommand());
//   EXPECT_TRUE(answer.ran());
//
// A driver whose dialog never came is stopped when it goes out of scope, so it
// cannot act in a later test.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace quillcart::testing {

class ModalDriver {
 public:
  explicit ModalDriver(std::function<void(QWidget* dialog)> action);
  ~ModalDriver();
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  // True once the action ran on a modal dialog.
  bool ran() const { return ran_; }

 private:
  void Act();

  std::function<void(QWidget*)> action_;
  QTimer timer_;
  bool ran_ = false;
};

// The child of `dialog` named `name` of type T; a test failure and null when
// there is none.
template <typename T>
T* Child(QWidget* dialog, const char* name) {
  T* child = dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  if (!child) ADD_FAILURE() << "the dialog has no control named " << name;
  return child;
}

// Clicks the button named `name` in `dialog`.
void Click(QWidget* dialog, const char* name);

// Clicks the button of a message box (or any dialog) whose text is `text`.
void ClickButtonWithText(QWidget* dialog, const QString& text);

}  // namespace quillcart::testing
