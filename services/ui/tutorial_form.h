#pragma once

// The first-run offer of the QuickStart tutorial.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quillcart {

class TTutorialForm final : public QDialog {
  Q_OBJECT

 public:
  // Modal results.
  static constexpr int kResultYes = 6;
  static constexpr int kResultNo = 7;

  // Becomes MessageOwnerWindow for its life (null again when destroyed).
  explicit TTutorialForm(QWidget* parent = nullptr);
  ~TTutorialForm() override;

 private:
  void Button1Click();
  void Button2Click();
  // Marks the offer answered for good when DontAsk is ticked, then closes.
  void Answer(int result);

  QLabel* label1_;
  QPushButton* button1_;
  QPushButton* button2_;
  QCheckBox* dont_ask_;
};

}  // namespace quillcart
