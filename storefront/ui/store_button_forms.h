#pragma once

// The dialogs of the two simpler store buttons: TGetOrdersForm (the
// get-orders button) and TShopForm (the view-cart button). They are twins:
// a form button shows a caption, an image button a picture; everything but
// their texts is shared in StoreButtonForm.

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace quillcart {

class HelpPanel;

// The texts and sizes that tell the twins apart.
struct StoreButtonTexts {
  const char* class_name;
  const char* title;
  int width;
  int height;
  const char* form_choice;      // RadioButton1
  const char* image_choice;     // RadioButton2
  const char* caption_label;    // Label7 for a form button
  const char* graphic_label;    // Label7 for an image button
  const char* default_caption;  // put in the box for a form button
  const char* help_page;        // path on the maker's web site
};

class StoreButtonForm : public QDialog {
  Q_OBJECT

 public:
  ~StoreButtonForm() override;

  // Model to dialog: the caption (or picture path), the kind and the page
  // location the command was given. May show the unsaved-page warning.
  void Fill(const std::string& caption, bool image, const std::string& page_location);

  // Dialog to model after OK.
  std::string caption() const;
  bool image() const;

 protected:
  StoreButtonForm(QWidget* parent, const StoreButtonTexts& texts);

 private:
  void Refresh();
  void OnRadioButton2();
  void OnOk();
  void OnBrowse();

  const StoreButtonTexts& texts_;
  bool filling_ = false;
  HelpPanel* help_panel_ = nullptr;
  QRadioButton* form_button_ = nullptr;
  QRadioButton* image_button_ = nullptr;
  QComboBox* relative_ = nullptr;
  QLineEdit* image_path_ = nullptr;
  QToolButton* browse_ = nullptr;
  QLabel* label7_ = nullptr;
  QLineEdit* current_dir_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

class TGetOrdersForm final : public StoreButtonForm {
  Q_OBJECT

 public:
  explicit TGetOrdersForm(QWidget* parent);
};

class TShopForm final : public StoreButtonForm {
  Q_OBJECT

 public:
  explicit TShopForm(QWidget* parent);
};

}  // namespace quillcart
