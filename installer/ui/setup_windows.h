#pragma once

// The five windows of `setup` and the flow between them: welcome, the
// earlier-version notice, installing, completion and the Dreamweaver window.
// The installation itself is RunInstallation (installer/setup_steps.h).

#include <QDialog>

#include "installer/setup_steps.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillcart::setup {

// The installing window's result for "Exit" and for No to the removal
// question; "Finish" gives QDialog::Accepted.
inline constexpr int kExitResult = 2;

class TWelcome : public QDialog {
 public:
  explicit TWelcome(QWidget* parent = nullptr);
  QPushButton* install_button() const { return install_; }
  QPushButton* dreamweaver_button() const { return dreamweaver_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QPushButton* install_;
  QPushButton* dreamweaver_;
};

class TNotice : public QDialog {
 public:
  explicit TNotice(QWidget* parent = nullptr);
};

class TInstalling : public QDialog {
 public:
  TInstalling(SetupFolders folders, QWidget* parent = nullptr);
  // The error text of a failed installation, empty otherwise.
  const std::string& error() const { return error_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RunSteps();

  SetupFolders folders_;
  QLabel* status_;
  QProgressBar* progress_;
  QPushButton* finish_;
  std::string error_;
  bool ran_ = false;
};

class TComplete : public QDialog {
 public:
  explicit TComplete(QWidget* parent = nullptr);
};

class TDreamweaver : public QDialog {
 public:
  explicit TDreamweaver(QWidget* parent = nullptr);
};

// Runs the whole program: the welcome window until the program ends.
// Returns the exit code (0 after the completion window, 1 after an
// installation error, 0 when the welcome window is closed).
int RunSetupFlow(const SetupFolders& folders);

// The program with windows; without a display, one line and 1.
int RunSetupWindows(int argc, char** argv);

}  // namespace quillcart::setup
