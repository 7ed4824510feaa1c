/*
 * Implements the Prompter interface with Qt widgets. Each request becomes a dialog run with exec()
 * over its owner window, and text crosses between the core's Windows-1252 strings and QString
 * through ToQString and FromQString. The password prompt goes through a replaceable asker shared
 * by the whole process. RunBusy keeps the event loop turning while work runs on a thread of its
 * own.
 */
#include "services/ui/qt_prompter.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include "services/ui/password_form.h"
#include "services/ui/qt_text.h"

namespace quillcart {
namespace {

// Every WindowHandle these methods receive is taken to be a QWidget pointer or null; null gives a
// dialog with no parent window.
QWidget* Owner(WindowHandle handle) { return static_cast<QWidget*>(handle); }

// The asker is a function-local static, so SetPasswordAsker works whenever it is called. It starts
// empty, which selects TPasswordForm.
PasswordAsker& CurrentPasswordAsker() {
  static PasswordAsker asker;
  return asker;
}

QMessageBox::Icon ToQtIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::kInformation: return QMessageBox::Information;
    case PromptIcon::kWarning: return QMessageBox::Warning;
    case PromptIcon::kError: return QMessageBox::Critical;
    case PromptIcon::kQuestion: return QMessageBox::Question;
    case PromptIcon::kNone: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::kOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::kYesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::kYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::kOk: break;
  }
  return QMessageBox::Ok;
}

}  // namespace

PromptAnswer QtPrompter::Message(const MessageRequest& request) {
  QMessageBox box(ToQtIcon(request.icon), ToQString(request.caption), ToQString(request.text),
                  ToQtButtons(request.buttons), Owner(request.owner));
  // Messages quote user input and HTML; never let Qt read them as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
  // Any clicked button other than Ok, Yes or No, including none at all, answers kCancel.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return PromptAnswer::kOk;
    case QMessageBox::Yes: return PromptAnswer::kYes;
    case QMessageBox::No: return PromptAnswer::kNo;
    default: return PromptAnswer::kCancel;
  }
}

std::string QtPrompter::Input(const InputRequest& request) {
  QInputDialog dialog(Owner(request.owner));
  dialog.setWindowTitle(ToQString(request.caption));
  dialog.setLabelText(ToQString(request.prompt));
  dialog.setTextValue(ToQString(request.default_text));
  // Cancelling returns the default text rather than an empty string, so a cancel looks the same as
  // accepting the default unchanged.
  if (dialog.exec() != QDialog::Accepted) return request.default_text;
  return FromQString(dialog.textValue());
}

bool QtPrompter::AskPassword(WindowHandle owner, std::string& password) {
  const PasswordAsker& asker = CurrentPasswordAsker();
  // An installed asker replaces TPasswordForm entirely. An empty std::function tests false and
  // falls back to the form.
  return asker ? asker(Owner(owner), password) : RunPasswordForm(Owner(owner), password);
}

bool QtPrompter::ChooseColor(WindowHandle owner, std::uint32_t& color) {
  QColorDialog dialog(ColorFromRef(color), Owner(owner));
  if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid()) return false;
  color = ColorRefFrom(dialog.selectedColor());
  return true;
}

bool QtPrompter::ChooseFile(const FileRequest& request, std::string& path) {
  // File-system paths use Qt's local 8-bit file name encoding both in and out; every other path
  // goes through the Windows-1252 codec.
  const QString start = request.file_system_path
                            ? QFile::decodeName(QByteArray::fromStdString(request.start_folder))
                            : ToQString(request.start_folder);
  QFileDialog dialog(Owner(request.owner), ToQString(request.title), start, QtFileFilter(request.filter));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Only the first selected file is used. Save mode accepts a name that does not exist yet, while
  // open mode accepts only an existing file.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().first();
  path = request.file_system_path ? QFile::encodeName(chosen).toStdString() : FromQString(chosen);
  return true;
}

void QtPrompter::OpenBrowser(const std::string& url) { LaunchDesktopOpener(url); }

void QtPrompter::SetBusy(bool busy) {
  // Qt keeps override cursors on a stack, so each SetBusy(true) needs its own SetBusy(false).
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void QtPrompter::Beep() { QApplication::beep(); }

void QtPrompter::RunBusy(WindowHandle owner, const std::string& status, const std::function<void()>& work) {
  SetBusy(true);
  // A progress line appears only when the work takes a noticeable time.
  QProgressDialog progress(ToQString(status), QString(), 0, 0, Owner(owner));
  progress.setObjectName("BusyProgress");
  progress.setWindowTitle(QStringLiteral("Please wait"));
  // The range of 0 to 0 shows an indicator with no percentage, and without a cancel button the
  // work cannot be interrupted.
  progress.setCancelButton(nullptr);
  progress.setMinimumDuration(400);
  progress.setWindowModality(Qt::NonModal);
  bool done = false;
  // `work` is captured by reference. That holds only because this function returns after the
  // thread has finished and been joined.
  QThread* worker = QThread::create([&work] { work(); });
  QEventLoop loop;
  // The lambda runs on this thread inside the loop. `done` is what the while tests, so a quit that
  // arrives before exec() cannot end the wait early.
  QObject::connect(worker, &QThread::finished, &loop, [&done, &loop] {
    done = true;
    loop.quit();
  });
  worker->start();
  // Painting and timers go on; clicks and keys wait, as they did while the
  // post blocked the thread.
  while (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The thread has finished by now, so wait() returns at once and deleting it is allowed.
  worker->wait();
  delete worker;
  progress.reset();
  SetBusy(false);
}

QtPrompter& QtPrompts() {
  static QtPrompter prompter;
  return prompter;
}

void SetPasswordAsker(PasswordAsker asker) { CurrentPasswordAsker() = std::move(asker); }

// Parts alternate description and patterns. "Text|*.txt;*.log|All" gives "Text (*.txt *.log)" and,
// with its patterns missing, "All (*)", joined by ";;".
QString QtFileFilter(const std::string& filter) {
  if (filter.empty()) return {};
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (patterns.isEmpty()) patterns = QStringLiteral("*");
    filters << parts[i].trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

// 0x00336699 gives red 0x99, green 0x66 and blue 0x33. The top byte is ignored, and ColorRefFrom
// packs the colour back with that byte zero.
QColor ColorFromRef(std::uint32_t color) {
  return QColor(static_cast<int>(color & 0xff), static_cast<int>((color >> 8) & 0xff),
                static_cast<int>((color >> 16) & 0xff));
}

std::uint32_t ColorRefFrom(const QColor& color) {
  return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
         (static_cast<std::uint32_t>(color.blue()) << 16);
}

}  // namespace quillcart
