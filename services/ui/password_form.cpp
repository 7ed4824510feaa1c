/*
 * Shows a modal, fixed-size password dialog. Two blue plain-text labels show the current account
 * name and number, a masked box holds up to 254 characters, and Ok and Cancel are wired to accept
 * and reject. RunPasswordForm runs the dialog over `owner` and copies the typed text out only when
 * it was accepted.
 */
#include "services/ui/password_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "services/store.h"
#include "services/ui/qt_text.h"

namespace quillcart {

namespace {
// The longest password the service takes.
constexpr int kPasswordMaxLength = 254;
}  // namespace

// These window flags leave only a title bar and a close button, with no minimise or maximise
// buttons.
TPasswordForm::TPasswordForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      label3_(new QLabel(this)),
      label2_(new QLabel(this)),
      label1_(new QLabel(this)),
      password_(new QLineEdit(this)),
      button1_(new QPushButton(this)),
      button2_(new QPushButton(this)) {
  setObjectName(QStringLiteral("PasswordForm"));
  setWindowTitle(QStringLiteral("ZOV Password"));
  setFixedSize(360, 130);

  const QString blue = QStringLiteral("color: #0000ff;");
  label3_->setObjectName(QStringLiteral("Label3"));
  label3_->setStyleSheet(blue);
  label3_->setGeometry(12, 8, 336, 18);
  // Plain text format keeps account names containing markup characters from being read as rich
  // text.
  label3_->setTextFormat(Qt::PlainText);
  label3_->setText(ToQString("Merchant Name: " + CurrentAccountName()));
  label2_->setObjectName(QStringLiteral("Label2"));
  label2_->setStyleSheet(blue);
  label2_->setGeometry(12, 28, 336, 18);
  label2_->setTextFormat(Qt::PlainText);
  label2_->setText(ToQString("Serial Number: " + CurrentAccountNumber()));

  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setText(QStringLiteral("ZOV Administrator Password:"));
  label1_->setGeometry(12, 58, 178, 21);
  password_->setObjectName(QStringLiteral("Password"));
  password_->setEchoMode(QLineEdit::Password);
  password_->setMaxLength(kPasswordMaxLength);
  password_->setGeometry(192, 58, 156, 21);
  label1_->setBuddy(password_);

  button1_->setObjectName(QStringLiteral("Button1"));
  button1_->setText(QStringLiteral("Ok"));
  // Enter in the password box presses Ok. Cancel has autoDefault off so it never takes over Enter
  // when focused.
  button1_->setDefault(true);
  button1_->setGeometry(96, 94, 75, 25);
  connect(button1_, &QPushButton::clicked, this, &QDialog::accept);
  button2_->setObjectName(QStringLiteral("Button2"));
  button2_->setText(QStringLiteral("Cancel"));
  button2_->setAutoDefault(false);
  button2_->setGeometry(189, 94, 75, 25);
  connect(button2_, &QPushButton::clicked, this, &QDialog::reject);
  // The password box holds the focus, so typing goes there as soon as the dialog appears.
  password_->setFocus();
}

std::string TPasswordForm::password() const { return FromQString(password_->text()); }

bool RunPasswordForm(QWidget* owner, std::string& password) {
  TPasswordForm form(owner);
  // Cancel, the close button or Escape gives Rejected. The function then returns false and leaves
  // `password` unchanged.
  if (form.exec() != QDialog::Accepted) return false;
  password = form.password();
  return true;
}

}  // namespace quillcart
