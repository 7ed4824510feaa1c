/*
 * Runs the setup program's windows: a welcome window offering the FrontPage or the Dreamweaver
 * install, a notice shown when an earlier version is present, an installing window that drives
 * RunInstallation and shows its progress, a completion window and a Dreamweaver instructions
 * window. RunSetupFlow chains them on one event loop whose exit code becomes the program's result.
 * RunSetupWindows checks for a display, builds the Qt application and installs the Qt prompter for
 * the run, restoring the previous prompter afterwards.
 */
#include "installer/ui/setup_windows.h"

#include <QApplication>
#include <QEventLoop>
#include <cstdio>
#include <cstdlib>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "services/endpoints.h"
#include "services/prompts.h"
#include "services/shell.h"
#include "services/ui/qt_prompter.h"
#include "services/ui/qt_text.h"

namespace quillcart::setup {
namespace {

// `height` is only a minimum; the stretch factor the callers pass lets the banner take the
// window's spare height.
QLabel* Picture(QWidget* parent, int height) {
  auto* picture = new QLabel(parent);
  picture->setObjectName("Picture");
  picture->setMinimumSize(360, height);
  picture->setStyleSheet("background-color: #1d3f6e; color: white; font-size: 18pt; font-weight: bold;");
  picture->setAlignment(Qt::AlignCenter);
  picture->setText("Quillcart 5.0");
  return picture;
}

// The object name lets a button be found with findChild, separately from its caption.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(ToQString(caption), parent);
  button->setObjectName(name);
  return button;
}

// A link of the Dreamweaver window: red and underlined with the hand cursor
// while the mouse is over it, purple and plain otherwise.
class Link : public QLabel {
 public:
  // Hover(false) here gives the link its purple, arrow-cursor look before the mouse first enters
  // it.
  Link(const char* name, const char* text, std::function<void()> open, QWidget* parent)
      : QLabel(ToQString(text), parent), open_(std::move(open)) {
    setObjectName(name);
    Hover(false);
  }

 protected:
  void enterEvent(QEnterEvent*) override { Hover(true); }
  void leaveEvent(QEvent*) override { Hover(false); }
  // The release of any mouse button opens the link; an empty `open_` makes the click do nothing.
  void mouseReleaseEvent(QMouseEvent*) override {
    if (open_) open_();
  }

 private:
  // Each call replaces the whole style sheet, so the two states never mix.
  void Hover(bool over) {
    setStyleSheet(over ? "color: red; text-decoration: underline;" : "color: purple; text-decoration: none;");
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  std::function<void()> open_;
};

}  // namespace

// The Dreamweaver button is built but hidden. Install is the default button, so Enter starts the
// FrontPage path; RunSetupFlow connects both buttons through their accessors.
TWelcome::TWelcome(QWidget* parent) : QDialog(parent) {
  setObjectName("TWelcome");
  setWindowTitle(ToQString("Install Quillcart..."));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Picture(this, 220), 1);
  auto* notice1 = new QLabel(ToQString("Quillcart is a product of Oxmoor, Inc."), this);
  notice1->setObjectName("Notice1");
  auto* notice2 = new QLabel(ToQString("This program is protected by copyright law."), this);
  notice2->setObjectName("Notice2");
  layout->addWidget(notice1);
  layout->addWidget(notice2);
  install_ = Button(this, "InstallFrontPage", "Install Quillcart 5.0  for FrontPage...");
  install_->setDefault(true);
  dreamweaver_ = Button(this, "InstallDreamweaver", "Install Quillcart for Dreamweaver...");
  dreamweaver_->hide();
  layout->addWidget(install_);
  layout->addWidget(dreamweaver_);
}

// The base handler runs first. Each time the window becomes active again, for example when
// RunSetupFlow shows it after a declined install, focus goes back to the install button.
void TWelcome::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) install_->setFocus();
}

// Continue accepts and Back rejects; RunSetupFlow goes on only when the result is Accepted. "View
// More Information" opens the upgrade page and leaves the dialog open.
TNotice::TNotice(QWidget* parent) : QDialog(parent) {
  setObjectName("TNotice");
  setWindowTitle(ToQString("Message"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(ToQString("Special Notice for Owners of ZOV Version 4.0 "), this);
  title->setObjectName("Title");
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  auto* text = new QPlainTextEdit(this);
  text->setObjectName("NoticeText");
  text->setReadOnly(true);
  text->setPlainText(ToQString(
      "Quillcart Version 5.0 uses a new network gateway.  This new gateway \n"
      "provides better shopping cart handling and we encourage all customers to  \n"
      "upgrade.  There are changes you will have to make to your existing site if you do \n"
      "decide to upgrade.\n"
      "\n"
      "Important:  Do not run your Web Sites with a mixture of ZOV Version 4.0 and ZOV \n"
      "Version 5.0.  For more information click on the link below before installing this new \n"
      "software."));
  text->setMinimumSize(560, 160);
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  QPushButton* more = Button(this, "MoreInfo", "View More Information");
  QPushButton* back = Button(this, "Back", "Back");
  QPushButton* next = Button(this, "Continue", "Continue");
  next->setDefault(true);
  buttons->addWidget(more);
  buttons->addStretch();
  buttons->addWidget(back);
  buttons->addWidget(next);
  layout->addLayout(buttons);
  connect(more, &QPushButton::clicked, this, [] { OpenInBrowser(MakerPage("/web/support/ver5/upgrade.asp")); });
  connect(back, &QPushButton::clicked, this, &QDialog::reject);
  connect(next, &QPushButton::clicked, this, &QDialog::accept);
}

TInstalling::TInstalling(SetupFolders folders, QWidget* parent) : QDialog(parent), folders_(std::move(folders)) {
  setObjectName("TInstalling");
  setWindowTitle(ToQString("Installing Quillcart for FrontPage"));
  // No system buttons: the window closes only through "Finish"/"Exit".
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(this);
  status_->setObjectName("Status");
  status_->setMinimumWidth(360);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("Progress");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  finish_ = Button(this, "Finish", "Finish");
  layout->addWidget(status_);
  layout->addWidget(progress_);
  layout->addWidget(finish_, 0, Qt::AlignRight);
  // Finish ends with Accepted only when no error was recorded. Any other close uses kExitResult,
  // which RunSetupFlow reads as "back to the welcome window" unless error() is set.
  connect(finish_, &QPushButton::clicked, this, [this] { done(error_.empty() ? QDialog::Accepted : kExitResult); });
}

// Runs the steps only once, even if the window is shown again. The zero-delay timer defers them
// until the window has been shown, so the status and progress bar are visible while
// RunInstallation works.
void TInstalling::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (ran_) return;
  ran_ = true;
  QTimer::singleShot(0, this, &TInstalling::RunSteps);
}

// The button stays hidden while the steps run. The BusyCursor scope ends before the result is
// handled, so the normal cursor is back for the Finish button and the error message.
void TInstalling::RunSteps() {
  finish_->hide();
  InstallResult result;
  {
    BusyCursor busy;
    InstallCallbacks callbacks;
    callbacks.report = [this](int progress, const std::string& status) {
      progress_->setValue(progress);
      status_->setText(ToQString(status));
      // The window repaints between steps, but user input is excluded, so no click reaches the
      // windows mid-installation.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    callbacks.confirm_removal = [this] {
      MessageRequest request{"ZOV Warning", RemovalQuestion(), PromptButtons::kYesNo, PromptIcon::kWarning, this};
      // Only Yes counts as consent; any other answer, including closing the prompt, is treated as
      // No.
      return Prompts().Message(request) == PromptAnswer::kYes;
    };
    result = RunInstallation(folders_, callbacks);
  }
  switch (result.outcome) {
    case InstallOutcome::kInstalled:
      finish_->show();
      return;
    // A declined removal closes the window with kExitResult and an empty error, so RunSetupFlow
    // shows the welcome window again.
    case InstallOutcome::kDeclined:
      done(kExitResult);
      return;
    case InstallOutcome::kFailed:
      break;
  }
  // The error is stored before done(), because RunSetupFlow reads error() after exec() returns to
  // choose exit code 1.
  error_ = result.error;
  finish_->setText(ToQString("Exit"));
  finish_->show();
  Prompts().Message({"Installation Error...", InstallationErrorMessage(error_), PromptButtons::kOk,
                     PromptIcon::kError, this});
  // The window closes as soon as the message is dismissed, so the user never has to press the
  // relabelled Exit button.
  done(kExitResult);
}

TComplete::TComplete(QWidget* parent) : QDialog(parent) {
  setObjectName("TComplete");
  setWindowTitle(ToQString("Installation Complete"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(
      ToQString("Quillcart Version 5.0 has just been installed into your  copy of Microsoft FrontPage"), this);
  text->setObjectName("Text");
  // One line, as written: wrapped, it breaks at the double space.
  layout->addWidget(text);
  layout->addWidget(Picture(this, 160), 1);
  QPushButton* close = Button(this, "Close", "&Close");
  close->setDefault(true);
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// One link opens the extension exchange page in the browser; the other passes the package name
// "QuillcartDW.mxp" to the desktop opener, unresolved against any folder here.
TDreamweaver::TDreamweaver(QWidget* parent) : QDialog(parent) {
  setObjectName("TDreamweaver");
  setWindowTitle(ToQString("Installing..."));
  auto* layout = new QVBoxLayout(this);
  auto* step1 = new QLabel(
      ToQString("If you are using Dreamweaver 3 then download Macromedia's Extension Manager from the link below."),
      this);
  step1->setWordWrap(true);
  auto* skip = new QLabel(ToQString("Dreamweaver 4 users can skip this step"), this);
  QFont bold = skip->font();
  bold.setBold(true);
  skip->setFont(bold);
  layout->addWidget(step1);
  layout->addWidget(skip);
  layout->addWidget(new Link("ExchangeLink", "http://www.macromedia.example/exchange/dreamweaver",
                             [] { OpenInBrowser("http://www.macromedia.example/exchange/dreamweaver"); },
                             this));
  layout->addWidget(new Link("PackageLink", "Click Here To Run The QuillcartDW.mxp file",
                             [] { LaunchDesktopOpener("QuillcartDW.mxp"); }, this));
  auto* start = new QLabel(ToQString("Then start Dreamweaver and choose a Quillcart function from the Quillcart "
                                     "object window."),
                           this);
  start->setWordWrap(true);
  layout->addWidget(start);
  QPushButton* close = Button(this, "Close", "Close");
  layout->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Every window except the installing window is built once and reused, so going back to the welcome
// window keeps its state. The loop ends with 0 after completion, after the Dreamweaver window or
// when the welcome window finishes, and with 1 after a failed installation.
int RunSetupFlow(const SetupFolders& folders) {
  TWelcome welcome;
  TNotice notice;
  TComplete complete;
  TDreamweaver dreamweaver;
  QEventLoop loop;
  // Closing the welcome window ends the program.
  QObject::connect(&welcome, &QDialog::finished, &loop, [&loop] { loop.exit(0); });
  // The notice, when an earlier version is present: true to go on.
  auto notice_passed = [&] { return !PreviousVersionPresent() || notice.exec() == QDialog::Accepted; };
  // A declined notice leaves the welcome window showing, with nothing else done.
  QObject::connect(welcome.install_button(), &QPushButton::clicked, &welcome, [&] {
    if (!notice_passed()) return;
    welcome.hide();
    TInstalling installing(folders);
    int result = installing.exec();
    // A recorded error takes precedence over the dialog result and ends the program with 1.
    if (!installing.error().empty()) return loop.exit(1);
    if (result == kExitResult) {
      welcome.show();
      return;
    }
    complete.exec();
    loop.exit(0);
  });
  QObject::connect(welcome.dreamweaver_button(), &QPushButton::clicked, &welcome, [&] {
    if (!notice_passed()) return;
    welcome.hide();
    dreamweaver.exec();
    loop.exit(0);
  });
  welcome.show();
  return loop.exec();
}

int RunSetupWindows(int argc, char** argv) {
  // QT_QPA_PLATFORM also counts, so a platform such as offscreen can run setup with neither
  // DISPLAY nor WAYLAND_DISPLAY set.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::fprintf(stderr, "setup needs a display: set DISPLAY or WAYLAND_DISPLAY, or use --unattended\n");
    return 1;
  }
  QApplication app(argc, argv);
  // The welcome window is hidden while other dialogs run, so the program must end through the
  // loop's exit code, not when the last window closes.
  app.setQuitOnLastWindowClosed(false);
  // SetPrompts returns the prompter it replaced. That prompter is restored after the flow, so code
  // run later does not keep pointing at the Qt prompter.
  Prompter* previous = SetPrompts(&QtPrompts());
  int code = RunSetupFlow(DefaultFolders());
  SetPrompts(previous);
  return code;
}

}  // namespace quillcart::setup
