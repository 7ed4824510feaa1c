#pragma once

// TPurchaseForm: the dialog in which the merchant creates or edits a
// purchase button. ShowPurchase fills it from the model, runs it modally and,
// on OK, reads it back into the model. The rules (checks, number formats,
// row lists) live in storefront/purchase_form_values.h; this class moves
// values in and out of the controls, which carry their names as object
// names.

#include <QDialog>

#include <string>

#include "storefront/purchase_button.h"
#include "storefront/purchase_form_values.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace quillcart {

class HelpPanel;
class ListGrid;

class TPurchaseForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TPurchaseForm(QWidget* parent);
  ~TPurchaseForm() override;

  // Model to dialog (may show the unsaved-page warning).
  void Fill(const PurchaseButton& button);

  // Dialog to model after OK. A value that must be a number and is not shows
  // its message (caption "Testing") and ends the reading there.
  void ReadBack(PurchaseButton& button);

  // The controls' current values.
  PurchaseFormValues Values();

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildDetails(QWidget* page);
  void BuildOptions(QWidget* page);
  void BuildQuantityOptions(QWidget* page);
  void BuildQuantityDiscount(QWidget* page);
  void BuildPersonalize(QWidget* page);

  // Handlers.
  void ImageRule();
  void ContinueRule(bool may_move_focus);
  void OptionsEnabledRule();
  void QuantityDiscountRule();
  void QuantityLockRule();
  void PersonalMessageRule();
  void OnOk();
  void FocusSku();
  void ShowNumberErrors();
  void OnBrowse();
  void OnRadioButton2();
  void OnPageChanged(int index);

  QLineEdit* Find(const char* name) const;

  std::string page_folder_;
  bool filling_ = false;

  HelpPanel* help_panel_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QLabel* label8_ = nullptr;
  QLabel* label9_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;

  QLineEdit* sku_ = nullptr;
  QLineEdit* price_ = nullptr;
  QLabel* price_error_ = nullptr;   // CPriceError
  QLabel* lock_error_ = nullptr;    // EFixedQuantityError
  QLineEdit* description_ = nullptr;
  QLineEdit* weight_ = nullptr;
  QCheckBox* free_shipping_ = nullptr;
  QCheckBox* non_tax_ = nullptr;
  QCheckBox* cart_jump_ = nullptr;
  QRadioButton* form_button_ = nullptr;   // RadioButton1
  QRadioButton* image_button_ = nullptr;  // RadioButton2
  QComboBox* relative_ = nullptr;
  QLineEdit* image_path_ = nullptr;
  QToolButton* browse_ = nullptr;
  QLabel* label7_ = nullptr;
  QLineEdit* current_dir_ = nullptr;

  QCheckBox* enable_options_ = nullptr;
  QLabel* label2_ = nullptr;
  QComboBox* option_style_ = nullptr;
  QToolButton* add_option_ = nullptr;
  QToolButton* add_item_ = nullptr;
  QToolButton* remove_option_ = nullptr;
  ListGrid* options_grid_ = nullptr;

  QCheckBox* disallow_fraction_ = nullptr;
  QCheckBox* quantity_lock_ = nullptr;
  QLabel* label1_ = nullptr;
  QLineEdit* fixed_quantity_ = nullptr;
  QCheckBox* price_min_ = nullptr;
  QCheckBox* quantity_input_ = nullptr;

  QCheckBox* enable_discount_ = nullptr;
  QToolButton* add_quantity_ = nullptr;
  QToolButton* remove_quantity_ = nullptr;
  ListGrid* quantity_grid_ = nullptr;

  QCheckBox* personal_message_ = nullptr;
  QLabel* label11_ = nullptr;
  QLabel* label12_ = nullptr;
  QLabel* label13_ = nullptr;
  QLineEdit* message_caption_ = nullptr;
  QLineEdit* message_width_ = nullptr;
  QLineEdit* message_height_ = nullptr;
  QRadioButton* continue_off_ = nullptr;
  QRadioButton* continue_on_ = nullptr;
  QLabel* label14_ = nullptr;
  QLineEdit* continue_url_ = nullptr;
};

}  // namespace quillcart
