#pragma once

// "ZOV Security" (TSecurityForm): fetches the account's security record when
// it first opens, lets the merchant choose the mode, the URL root and (once,
// while the service holds none) the private key, stores the mode and the key
// on this computer and uploads them. The logic lives in
// settings/security_settings.h.
//
// The private key fields show their text masked; the "Show" box beside them
// shows it as typed.

#include <QDialog>

#include "settings/security_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillcart {

class HelpPanel;

class TSecurityForm final : public QDialog {
  Q_OBJECT

 public:
  // Owns the library's message boxes and the rollover help while it exists.
  explicit TSecurityForm(QWidget* parent);
  ~TSecurityForm() override;

  // True once the record was fetched and shown (or the fetch failed and
  // the dialog is closing).
  bool opened() const { return opened_; }
  bool keyEntryAllowed() const { return key_entry_allowed_; }

  // The opening: fetch the record and show it, or say it failed and close.
  // Runs once, when the dialog is first shown.
  void Open();

  // Shows a fetched record (the key fields, the URL root, the mode with its
  // radio rules); the dialog then counts as opened and fetches no more.
  void ShowRecord(const SecurityRecord& record);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CheckRadio(SecurityMode mode);
  void SetKeyFieldsEnabled(bool enabled);
  SecurityMode CheckedMode() const;
  void OnOk();

  bool open_started_ = false;
  bool opened_ = false;
  bool key_entry_allowed_ = true;

  HelpPanel* help_panel_ = nullptr;
  QRadioButton* radios_[4] = {};
  QLabel* url_label_ = nullptr;
  QLineEdit* url_ = nullptr;
  QLabel* key_label_ = nullptr;
  QLineEdit* key_ = nullptr;
  QCheckBox* show_key_ = nullptr;
  QLabel* confirm_label_ = nullptr;
  QLineEdit* key_confirm_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace quillcart
