#pragma once

// TRateWindow, the break point window of the shipping dialog: adds a break
// point with its charge to the rate chart, or modifies the charge of one.
// The shipping dialog creates one, reuses it for every add and modify, and
// gives it the chart's comparison and the step that puts a break point into
// the chart.

#include <QDialog>

#include <functional>
#include <string>

#include "settings/shipping_form_rules.h"
#include "settings/shipping_settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillcart {

class TRateWindow final : public QDialog {
  Q_OBJECT

 public:
  // The chart's comparison (0 dollar, 1 weight, 2 quantity), as each paint
  // reads it.
  using Comparison = std::function<int()>;
  // Puts a break point and its charge into the chart (ApplyBreakPoint).
  using ApplyBreakPointStep = std::function<BreakPointResult(const std::string& break_point, const std::string& charge)>;

  TRateWindow(QWidget* owner, Comparison comparison, ApplyBreakPointStep apply);

  // Opens modally: to add a break point, or to modify the charge of `row`.
  void Open(RateWindowMode mode, const ChartRow& row = {});

  // The texts of the comparison and of the mode, as each paint sets them;
  // Open runs it.
  void Prepare();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnOk();
  void OkRule();

  Comparison comparison_;
  ApplyBreakPointStep apply_;
  RateWindowMode mode_ = RateWindowMode::kAdd;

  QGroupBox* range_ = nullptr;         // GroupBox1
  QLabel* break_unit_ = nullptr;       // Label1
  QLineEdit* break_point_ = nullptr;   // Edit1
  QLabel* break_label_ = nullptr;      // Label2
  QLabel* charge_unit_ = nullptr;      // Label5
  QLineEdit* charge_ = nullptr;        // Edit3
  QLabel* charge_label_ = nullptr;     // Label4
  QPushButton* ok_ = nullptr;          // Button1
  QPushButton* close_ = nullptr;       // Button2
  QCheckBox* close_after_ok_ = nullptr;  // CheckBox1
};

}  // namespace quillcart
