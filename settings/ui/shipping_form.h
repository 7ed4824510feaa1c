#pragma once

// TShipping, the "Select Shipping" dialog: the shipping method and every
// shipping, handling, insurance, discount and minimum setting of the current
// merchant account, loaded from the store when it opens, saved and uploaded
// by OK. The values and their conversions live in
// settings/shipping_form_values.h, the rules for labels, pages and enabling
// in settings/shipping_form_rules.h, the upload in settings/shipping_upload.h;
// this class moves values in and out of its controls, which carry the
// product's object names. TRateWindow (settings/ui/rate_window.h) adds and
// modifies the break points of its rate chart.

#include <QDialog>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/http_client.h"
#include "settings/shipping_form_rules.h"
#include "settings/shipping_form_values.h"
#include "settings/shipping_settings.h"
#include "settings/ui/rate_window.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace quillcart {

class TShipping final : public QDialog {
  Q_OBJECT

 public:
  explicit TShipping(QWidget* parent);
  ~TShipping() override;

  // Every control from the store, with the defaults; the method's page shown.
  void LoadSettings();
  // Every value from the controls to the store, in one write.
  void SaveSettings();

  // The controls' current values, and the controls from values.
  ShippingFormValues Values() const;
  void Fill(const ShippingFormValues& values);

  // The post limits of the upload (the service's 30 s and 3 attempts unless a
  // test shortens them).
  void SetPostLimits(int timeout_seconds, int attempts);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMethodArea();
  void BuildUserChoicePage(QWidget* page);
  void BuildCalculationPage(QWidget* page);
  void BuildRateChartPage(QWidget* page);
  void BuildDiscountPage(QWidget* page);
  void BuildUpsPage(QWidget* page);
  void BuildHandlingPage(QWidget* page);
  void WireChoiceList(QListWidget* list, QPushButton* add, QPushButton* remove, bool base_rates);

  // Handlers.
  void MethodClick();
  void ShowMethodPage();
  void ShowGlobalPage(ShippingPage page);
  void HelpClick();
  void AddChoice(QListWidget* list, bool base_rates);
  void RemoveChoice(QListWidget* list, QPushButton* remove);
  void EditChoice(QListWidget* list, QPushButton* remove, bool base_rates);
  void ShowCalculationExample();
  void ChartComparisonChange();
  void ZeroBaseRateKeyUp();
  void GridClick();
  void GridDoubleClick(int row);
  void AddRateClick();
  void RemoveRateClick();
  BreakPointResult ApplyBreakPointToGrid(const std::string& break_point, const std::string& charge);
  void AddChartClick();
  void ChartListClick();
  void RemoveChartClick();
  void RenameChart();
  void MinimumComparisonChange();
  void DiscountEnabledClick();
  void PercentClick();
  void FlatClick();
  void DiscountRateKeyUp();
  void MinimumEnabledClick();
  void MemoKeyUp();
  void ChargeRule(bool insurance);
  void OkClick();

  // The numeric key rule on `box`, with what runs after every key.
  void NumericField(QLineEdit* box, std::function<void()> after);

  int Method() const;
  ShippingPage ShownPage() const;
  ChartRows GridRows() const;
  void SetGridRows(const ChartRows& rows);
  void ShowCharts(const ShippingFormValues& values);

  bool opened_ = false;
  bool loading_ = false;
  int post_timeout_ = kPostTimeoutSeconds;
  int post_attempts_ = kPostAttempts;
  std::vector<std::string> chart_slots_;  // one per chart name: name, ";", chart text
  std::size_t shown_chart_ = 0;
  std::vector<std::pair<QWidget*, std::function<void()>>> numeric_fields_;

  QListWidget* methods_ = nullptr;        // ListBox1
  QLabel* title_ = nullptr;               // Title
  QLabel* description_ = nullptr;         // Description
  QStackedWidget* pages_ = nullptr;       // PageControl1
  QWidget* user_choice_page_ = nullptr;   // UserChoice
  QWidget* calculation_page_ = nullptr;   // Calculation
  QPushButton* ok_ = nullptr;             // Button2

  // User choice page.
  QListWidget* user_choices_ = nullptr;   // ListBox2
  QPushButton* remove_choice_ = nullptr;  // RemoveUserChoice
  // Calculation page.
  QRadioButton* compare_[3] = {};           // RadioButton1..3
  QLineEdit* unit_rate_ = nullptr;          // Edit4
  QLabel* unit_rate_label_ = nullptr;       // Label10
  QLineEdit* base_rate_ = nullptr;          // Edit8
  QLabel* base_rate_label_ = nullptr;       // Label12
  QLineEdit* minimum_charge_ = nullptr;     // Edit13
  QLabel* minimum_charge_label_ = nullptr;  // Label20
  QLabel* message_label_ = nullptr;         // MessageLabel
  QLineEdit* shipping_message_ = nullptr;   // Edit6
  QLabel* base_rates_label_ = nullptr;      // BaseRateListLabel
  QListWidget* base_rates_ = nullptr;       // ListBox4
  QPushButton* add_base_rate_ = nullptr;    // AddBaseRate
  QPushButton* remove_base_rate_ = nullptr; // RemoveBaseRate
  QLabel* example_ = nullptr;               // Label3
  // Rate chart page.
  QComboBox* chart_comparison_ = nullptr;    // ComboBox6
  QLabel* zero_base_rate_label_ = nullptr;   // Label16
  QLineEdit* zero_base_rate_ = nullptr;      // Edit9
  QTableWidget* chart_grid_ = nullptr;       // StringGrid1
  QPushButton* add_rate_ = nullptr;          // AddRate
  QPushButton* remove_rate_ = nullptr;       // Button12
  QLabel* chart_picture_ = nullptr;          // Image1
  QLabel* chart_names_label_ = nullptr;      // ChartsLabel
  QListWidget* chart_names_ = nullptr;       // ListBox3
  QPushButton* add_chart_ = nullptr;         // AddChart
  QPushButton* remove_chart_ = nullptr;      // Button7
  // Discount page, left half.
  QCheckBox* discount_enabled_ = nullptr;       // CheckBox3
  QRadioButton* percent_discount_ = nullptr;    // RadioButton4
  QRadioButton* flat_discount_ = nullptr;       // RadioButton5
  QComboBox* discount_comparison_ = nullptr;    // ComboBox7
  QLineEdit* discount_threshold_ = nullptr;     // Edit7
  QLineEdit* discount_rate_ = nullptr;          // Edit14
  QLabel* discount_unit_ = nullptr;             // Label27
  QLineEdit* discount_caption_ = nullptr;       // Edit15
  std::vector<QWidget*> discount_controls_;
  // Discount page, right half.
  QCheckBox* minimum_enabled_ = nullptr;        // CheckBox4
  QComboBox* minimum_comparison_ = nullptr;     // ComboBox5
  QLabel* minimum_amount_label_ = nullptr;      // Label22
  QLineEdit* minimum_amount_ = nullptr;         // Edit3
  QPlainTextEdit* minimum_message_ = nullptr;   // Memo1
  std::vector<QWidget*> minimum_controls_;
  // UPS page.
  QComboBox* ups_origin_ = nullptr;            // ComboBox2
  QLineEdit* ups_postal_code_ = nullptr;       // Edit5
  QComboBox* ups_pickup_ = nullptr;            // ComboBox3
  QComboBox* ups_package_ = nullptr;           // ComboBox4
  QLineEdit* ups_additional_cost_ = nullptr;   // Edit12
  QLineEdit* fallback_price_ = nullptr;        // FallPrice
  QLineEdit* fallback_message_ = nullptr;      // FallMessage
  QListWidget* ups_services_ = nullptr;        // CheckListBox1
  // Handling page: [0] handling, [1] insurance.
  struct ChargeHalf {
    QCheckBox* enabled = nullptr;        // CheckBox2 / CheckBox1
    QGroupBox* kind_box = nullptr;       // RadioGroup1 / RadioGroup2
    QButtonGroup* kinds = nullptr;
    QLabel* first_label = nullptr;       // Label18 / Label8
    QLabel* rate_label = nullptr;        // Label29 / Label31
    QLabel* minimum_label = nullptr;     // Label30 / Label32
    QLabel* caption_label = nullptr;
    QLineEdit* base = nullptr;           // Edit1 / Edit16
    QLineEdit* rate = nullptr;           // Edit11 / Edit17
    QLineEdit* minimum = nullptr;        // Edit2 / Edit18
    QLineEdit* caption = nullptr;        // Edit10 / Edit19
  };
  ChargeHalf charges_[2];

  TRateWindow* rate_window_ = nullptr;
};

}  // namespace quillcart
