/*
 * Runs one of the built programs as a child process with extra environment and its driver's bus
 * name, then talks to its widget driver over the session bus. Start must succeed before any driver
 * call, because Call fails the test when no interface exists. Each helper wraps one blocking call
 * and returns its first reply argument as text. Waits poll a condition every 20 ms up to a
 * deadline. The destructor deletes the interface before ending the process, first with terminate,
 * then with kill after five seconds.
 */
#include "tests/e2e/driven_program.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include "automation/ui/widget_driver.h"
#include "quillcart_test_paths.h"

namespace quillcart::testing {

bool PollUntil(const std::function<bool()>& condition, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  // The condition is checked before the clock, so one already true returns at once even with a
  // zero timeout, and a failing condition may be evaluated once after the deadline has passed.
  while (!condition()) {
    if (clock.elapsed() > timeout_ms) return false;
    QThread::msleep(20);
  }
  return true;
}

DrivenProgram::DrivenProgram(const std::string& program, const QString& driver, const QStringList& environment)
    : program_(program), driver_name_(driver) {
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  for (const QString& entry : environment) {
    // An entry without '=' gives -1 here, so left(-1) and mid(0) both yield the whole entry as
    // name and as value.
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    variables.insert(entry.left(eq), entry.mid(eq + 1));
  }
  // Inserted after the caller's entries, so the driver variable always carries this object's
  // driver name.
  variables.insert(QString::fromLatin1(kWidgetDriverVariable), driver);
  process_.setProcessEnvironment(variables);
  // The program's output goes straight to the test's own output instead of being buffered in the
  // QProcess.
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
}

DrivenProgram::~DrivenProgram() {
  delete driver_;
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished();
  }
}

bool DrivenProgram::Start(const QStringList& arguments) {
  process_.start(QString(QUILLCART_BINARY_DIR "/bin/") + QString::fromStdString(program_), arguments);
  if (!process_.waitForStarted()) return false;
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  // Waits until the driver's name is registered or the process exits; the second Running check
  // turns an early exit into a failed start.
  if (!PollUntil([&] { return !Running() || bus->isServiceRegistered(driver_name_).value(); }) || !Running())
    return false;
  // A repeated Start replaces the earlier interface.
  delete driver_;
  driver_ = new QDBusInterface(driver_name_, QString::fromLatin1(kWidgetDriverPath),
                               QString::fromLatin1(kWidgetDriverInterface), QDBusConnection::sessionBus());
  // Each blocking call may wait up to 20 seconds for its reply.
  driver_->setTimeout(20000);
  return driver_->isValid();
}

bool DrivenProgram::WaitForExit() { return process_.waitForFinished(10000); }

QString DrivenProgram::Call(const char* method, const QList<QVariant>& arguments) {
  if (!driver_) {
    ADD_FAILURE() << program_ << " was not started";
    return {};
  }
  QDBusMessage reply = driver_->callWithArgumentList(QDBus::Block, QString::fromLatin1(method), arguments);
  // Any error reply fails the test and returns empty text, so callers go on without checking.
  if (reply.type() != QDBusMessage::ReplyMessage) {
    ADD_FAILURE() << program_ << ": " << method << " failed: " << reply.errorMessage().toStdString();
    return {};
  }
  return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
}

QString DrivenProgram::Text(const QString& control) { return Call("Text", {control}); }
void DrivenProgram::SetText(const QString& control, const QString& text) { Call("SetText", {control, text}); }
void DrivenProgram::Click(const QString& control) { Call("Click", {control}); }
void DrivenProgram::ClickToExit(const QString& control) {
  // Sent as a plain message with no reply awaited; only whether the bus accepted it is checked.
  QDBusMessage click = QDBusMessage::createMethodCall(driver_name_, QString::fromLatin1(kWidgetDriverPath),
                                                      QString::fromLatin1(kWidgetDriverInterface), "Click");
  click << control;
  EXPECT_TRUE(QDBusConnection::sessionBus().send(click));
}

void DrivenProgram::ClickButton(const QString& caption) { Call("ClickButton", {caption}); }
void DrivenProgram::ChooseMenuItem(const QString& caption) { Call("ChooseMenuItem", {caption}); }
void DrivenProgram::SetCursor(const QString& control, int position) { Call("SetCursor", {control, position}); }
QString DrivenProgram::Geometry(const QString& window) { return Call("Geometry", {window}); }
void DrivenProgram::Drag(const QString& window, int x, int y, int dx, int dy) {
  Call("Drag", {window, x, y, dx, dy});
}

bool DrivenProgram::WaitForModal(const QString& which) {
  QString seen;
  bool came = PollUntil([&] {
    seen = Call("ModalWindow");
    // The answer is split at '|' and must hold which as one whole part, so "QMenu" matches
    // "TShopForm|QMenu" but not "QMenuBar".
    return seen.split(QLatin1Char('|')).contains(which);
  });
  if (!came) ADD_FAILURE() << program_ << ": no modal window " << which.toStdString() << " (open: \""
                           << seen.toStdString() << "\")";
  return came;
}

bool DrivenProgram::WaitForNoModal() {
  QString seen;
  bool gone = PollUntil([&] {
    seen = Call("ModalWindow");
    // An empty answer means no modal window or menu is open.
    return seen.isEmpty();
  });
  if (!gone) ADD_FAILURE() << program_ << ": a modal window stays open: " << seen.toStdString();
  return gone;
}

void DrivenProgram::AnswerMessage(const QString& caption, const QString& contains, const QString& button) {
  // If the window never comes the failure is already recorded and no button is clicked.
  if (!WaitForModal(caption)) return;
  const QString text = MessageText();
  EXPECT_TRUE(text.contains(contains)) << caption.toStdString() << ": " << text.toStdString();
  ClickButton(button);
}

}  // namespace quillcart::testing
