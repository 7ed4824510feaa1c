#pragma once

// TPasswordForm: the administrator password prompt that every upload to the
// merchant account shows before it posts. It names the current merchant
// account so the merchant knows which password is asked for.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillcart {

class TPasswordForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TPasswordForm(QWidget* parent);

  // The typed password (Windows-1252), for the caller to take after "Ok".
  std::string password() const;

 private:
  QLabel* label3_;
  QLabel* label2_;
  QLabel* label1_;
  QLineEdit* password_;
  QPushButton* button1_;
  QPushButton* button2_;
};

// Runs TPasswordForm modally over `owner` (may be null). True when confirmed
// with "Ok", with the typed text in `password`; Cancel and the window frame
// leave `password` untouched.
bool RunPasswordForm(QWidget* owner, std::string& password);

}  // namespace quillcart
