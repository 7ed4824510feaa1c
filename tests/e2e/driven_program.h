#pragma once

// One of the real programs (quillcart-editor, zov) started for a test on the
// private session bus, with its widget driver served under a bus name of its
// own, and the calls a test makes through that driver: reading and filling
// controls, clicking, and waiting for a modal window to come or go. Every
// wait is on a condition with a deadline, never a fixed delay. The process
// is ended by its own handle when the object goes.

#include <QDBusInterface>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace quillcart::testing {

class DrivenProgram {
 public:
  // `program`: the file name in the build's bin folder; `driver`: the bus
  // name of its widget driver; `environment`: added to the test's own.
  DrivenProgram(const std::string& program, const QString& driver, const QStringList& environment);
  ~DrivenProgram();
  DrivenProgram(const DrivenProgram&) = delete;
  DrivenProgram& operator=(const DrivenProgram&) = delete;

  // Starts it and waits until its driver answers on the bus.
  bool Start(const QStringList& arguments = {});
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  // Waits for it to end of itself.
  bool WaitForExit();

  // The driver's calls; a failing call is a test failure (and the empty text).
  QString Text(const QString& control);
  void SetText(const QString& control, const QString& text);
  void Click(const QString& control);
  // Clicks a control that ends the program: no answer is waited for, as the
  // program may be gone before it could give one.
  void ClickToExit(const QString& control);
  void ClickButton(const QString& caption);
  void ChooseMenuItem(const QString& caption);
  void SetCursor(const QString& control, int position);
  QString Geometry(const QString& window);
  void Drag(const QString& window, int x, int y, int dx, int dy);

  // Waits for a modal window (or popup menu) whose object name, title or
  // class is `which`; true when it came.
  bool WaitForModal(const QString& which);
  // Waits until no modal window or menu is open.
  bool WaitForNoModal();
  // The open modal window's text: a message box's message.
  QString MessageText() { return Text(QStringLiteral("qt_msgbox_label")); }
  // Answers the message box now open, after checking its caption and that
  // its text holds `contains`.
  void AnswerMessage(const QString& caption, const QString& contains, const QString& button = "OK");

 private:
  QString Call(const char* method, const QList<QVariant>& arguments = {});

  std::string program_;
  QString driver_name_;
  QProcess process_;
  QDBusInterface* driver_ = nullptr;
};

// Polls `condition` until it holds or the time is up; true when it held.
bool PollUntil(const std::function<bool()>& condition, int timeout_ms = 10000);

}  // namespace quillcart::testing
