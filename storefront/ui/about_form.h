#pragma once

// The About dialog: the product's name over its picture, and the version
// record read from the library's file.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quillcart {

class TAboutForm final : public QDialog {
  Q_OBJECT

 public:
  // Becomes MessageOwnerWindow for its life (null again when destroyed).
  explicit TAboutForm(QWidget* parent = nullptr);
  ~TAboutForm() override;

  // The picture shown under the texts: "about.png" beside the library.
  static QString PicturePath();

 private:
  QLabel* image1_;
  QLabel* label1_;
  QPlainTextEdit* memo1_;
  QPushButton* button1_;
};

}  // namespace quillcart
