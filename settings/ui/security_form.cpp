/*
 * Builds the security dialog and runs its exchange with the service. The record is fetched once
 * the dialog is first shown and then displayed in the four mode buttons, the URL field and the key
 * fields; on OK the choice is checked, stored and uploaded. CheckRadio decides which fields are
 * enabled for a mode, both when the merchant clicks a button and when ShowRecord sets one from the
 * record. key_entry_allowed_, taken from the record, decides whether the encryption modes let the
 * key be typed. The form is the message owner window from construction until it is destroyed, and
 * its help label follows the help numbers set on its controls.
 */
#include "settings/ui/security_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <string>

#include "services/http_client.h"
#include "services/prompts.h"
#include "services/store.h"
#include "services/ui/help_panel.h"
#include "services/ui/help_tracker.h"
#include "services/ui/placed_widgets.h"
#include "services/ui/qt_text.h"

namespace quillcart {
namespace {

constexpr const char* kHelpPage = "/web/support/ver5/security.asp";
constexpr int kRight = 145;
constexpr int kRightWidth = 265;

struct RadioText {
  SecurityMode mode;
  const char* caption;
  int help;
};
// ShowRecord indexes radios_ by the mode's numeric value, while CheckedMode maps positions back
// through this table, so the modes must stay listed in the enum's order.
constexpr RadioText kRadios[4] = {
    {SecurityMode::kStandard, "Standard Security (Default Setting)", 200},
    {SecurityMode::kUrlChecking, "URL Checking (Old ZOV Compatibility)", 201},
    {SecurityMode::kEncryption, "ZOV Encryption (New)", 202},
    {SecurityMode::kForcedEncryption, "Force ZOV Encryption", 203},
};

// Key fields start disabled and show only password dots; the Show check box switches the echo of
// both fields.
QLineEdit* MakeKeyField(QWidget* parent, const char* name, const QRect& where) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setGeometry(where);
  field->setMaxLength(kPrivateKeyMaxLength);
  field->setEchoMode(QLineEdit::Password);
  field->setEnabled(false);
  return field;
}

}  // namespace

TSecurityForm::TSecurityForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TSecurityForm"));
  setWindowTitle(QStringLiteral("ZOV Security"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFixedSize(418, 367);
  QFont small = font();
  small.setPointSize(8);
  setFont(small);

  help_panel_ = new HelpPanel(this, QStringLiteral("Click For More Help..."), kHelpPage, true);
  help_panel_->setGeometry(0, 0, 137, 367);
  help_panel_->picture()->setGeometry(8, 8, 121, 110);
  help_panel_->helpLabel()->setGeometry(10, 126, 118, 196);
  help_panel_->linkLabel()->setGeometry(4, 334, 129, 20);

  // The intro quotes the link label's own text, so the link it names matches what the panel shows.
  auto* intro = MakeLabel(this, "Label4",
                          QStringLiteral("Please read the online help files found by clicking the \"%1\" link at the "
                                         "lower left before changing security settings.")
                              .arg(help_panel_->linkLabel()->text()),
                          {kRight, 6, kRightWidth, 52});
  intro->setWordWrap(true);

  for (int i = 0; i < 4; ++i) {
    radios_[i] = new QRadioButton(QString::fromLatin1(kRadios[i].caption), this);
    radios_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
    radios_[i]->setGeometry(kRight, 60 + 22 * i, kRightWidth, 20);
    SetHelpNumber(radios_[i], kRadios[i].help);
    const SecurityMode mode = kRadios[i].mode;
    // clicked fires only when the merchant clicks, not on setChecked, which is why ShowRecord
    // calls CheckRadio itself.
    connect(radios_[i], &QRadioButton::clicked, this, [this, mode] { CheckRadio(mode); });
  }
  radios_[0]->setChecked(true);

  url_label_ = MakeLabel(this, "Label5", QStringLiteral("URL Root:"), {kRight, 152, kRightWidth, 16});
  url_ = new QLineEdit(this);
  url_->setObjectName(QStringLiteral("URL"));
  url_->setGeometry(kRight, 168, kRightWidth, 22);
  url_->setEnabled(false);

  key_label_ = MakeLabel(this, "Label1", QStringLiteral("Private Key:"), {kRight, 196, kRightWidth, 16});
  key_ = MakeKeyField(this, "Key", {kRight, 212, 190, 22});
  SetHelpNumber(key_, 204);
  show_key_ = new QCheckBox(QStringLiteral("Show"), this);
  show_key_->setObjectName(QStringLiteral("ShowKey"));
  show_key_->setGeometry(kRight + 198, 212, 66, 22);
  confirm_label_ = MakeLabel(this, "Label3", QStringLiteral("Confirm Private Key:"), {kRight, 240, kRightWidth, 16});
  key_confirm_ = MakeKeyField(this, "KeyConfirm", {kRight, 256, 190, 22});
  note_ = MakeLabel(this, "Label2",
                    QStringLiteral("NOTE:  You can only enter this private key once.  To change this key after it is "
                                   "entered, you will need to contact Oxmoor, Inc."),
                    {kRight, 284, kRightWidth, 44});
  note_->setWordWrap(true);
  // The disabled colour is a pale red, so the note still reads as a warning while the key fields
  // are off.
  QPalette red = note_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  red.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xC0, 0x80, 0x80));
  note_->setPalette(red);
  SetKeyFieldsEnabled(false);

  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("Button2"));
  cancel->setGeometry(kRight + kRightWidth - 158, 334, 75, 25);
  SetHelpNumber(cancel, 206);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("Button1"));
  ok_->setGeometry(kRight + kRightWidth - 75, 334, 75, 25);
  ok_->setDefault(true);
  SetHelpNumber(ok_, 205);

  connect(show_key_, &QCheckBox::toggled, this, [this](bool shown) {
    for (QLineEdit* field : {key_, key_confirm_}) field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
  });
  connect(cancel, &QPushButton::clicked, this, &TSecurityForm::reject);
  connect(ok_, &QPushButton::clicked, this, &TSecurityForm::OnOk);
  SetMessageOwnerWindow(this);
  AttachHelp(this, help_panel_->helpLabel());
}

TSecurityForm::~TSecurityForm() {
  DetachHelp();
  // The owner is cleared only if it is still this form, so a window that has become the owner
  // since is left in place.
  if (MessageOwnerWindow() == this) SetMessageOwnerWindow(nullptr);
}

void TSecurityForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events come again after a hide; the flag keeps the scheduled fetch to one.
  if (open_started_) return;
  open_started_ = true;
  // After the first paint, so the fetch runs over a visible dialog.
  QTimer::singleShot(0, this, &TSecurityForm::Open);
}

void TSecurityForm::Open() {
  // Setting the flag here as well means a direct call to Open keeps showEvent from scheduling a
  // second one; opened_ stops a second fetch once a record was shown or the fetch failed.
  open_started_ = true;
  if (opened_) return;
  SecurityRecord record;
  if (FetchSecurityRecord(this, record)) {
    ShowRecord(record);
    return;
  }
  opened_ = true;
  ShowMessage("Warning", kNoRecordMessage);
  // The reject is queued, so it runs from the event loop after Open returns instead of inside it.
  QMetaObject::invokeMethod(this, &TSecurityForm::reject, Qt::QueuedConnection);
}

void TSecurityForm::ShowRecord(const SecurityRecord& record) {
  opened_ = true;
  key_entry_allowed_ = record.key_entry_allowed;
  // Key fields go off first, and CheckRadio below turns them on again only for an encryption mode
  // when key entry is allowed.
  SetKeyFieldsEnabled(false);
  url_->setText(ToQString(record.urlpath));
  key_->setText(ToQString(record.key));
  const SecurityMode mode = SecurityModeFromLevel(record.level);
  radios_[static_cast<int>(mode)]->setChecked(true);
  CheckRadio(mode);
}

void TSecurityForm::SetKeyFieldsEnabled(bool enabled) {
  for (QWidget* control : std::initializer_list<QWidget*>{key_, key_confirm_, key_label_, note_, confirm_label_}) {
    control->setEnabled(enabled);
  }
}

void TSecurityForm::CheckRadio(SecurityMode mode) {
  switch (mode) {
    case SecurityMode::kStandard:
      url_->setEnabled(false);
      SetKeyFieldsEnabled(false);
      ok_->setFocus();
      break;
    case SecurityMode::kUrlChecking:
      url_->setEnabled(true);
      SetKeyFieldsEnabled(false);
      url_->setFocus();
      break;
    case SecurityMode::kEncryption:
    case SecurityMode::kForcedEncryption:
      url_->setEnabled(false);
      // When key entry is not allowed the key fields remain disabled, so a key already on the
      // record cannot be changed from here.
      if (key_entry_allowed_) {
        SetKeyFieldsEnabled(true);
        key_->setFocus();
      } else {
        ok_->setFocus();
      }
      break;
  }
}

SecurityMode TSecurityForm::CheckedMode() const {
  for (int i = 0; i < 4; ++i) {
    if (radios_[i]->isChecked()) return kRadios[i].mode;
  }
  // Falls back to standard when no button is checked.
  return SecurityMode::kStandard;
}

void TSecurityForm::OnOk() {
  const SecurityMode mode = CheckedMode();
  const std::string key = FromQString(key_->text());
  // An empty text means the choice passes; any other text is the warning to show.
  const std::string problem = CheckSecurityChoice(mode, key, FromQString(key_confirm_->text()), key_entry_allowed_);
  if (!problem.empty()) {
    ShowMessage("Security Warning", problem);
    if (key_->isEnabled()) key_->setFocus();
    return;
  }
  // Settings are stored before the account check, so without an account they are kept locally,
  // nothing is uploaded and the dialog stays open.
  StoreSecuritySettings(mode, key);
  if (CurrentAccountNumber().empty()) return;
  long status = 0;
  switch (UploadSecuritySettings(mode, key, FromQString(url_->text()), this, &status)) {
    case SecurityUploadOutcome::kAccepted: accept(); break;
    // Only a refusal shows a warning here, with the HTTP status added; kError shows nothing here
    // and, like a refusal, leaves the dialog open.
    case SecurityUploadOutcome::kRefused: ShowMessage("Warning", WithErrorStatus(kSecurityNotChangedMessage, status)); break;
    case SecurityUploadOutcome::kError: break;
  }
}

}  // namespace quillcart
