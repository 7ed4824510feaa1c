#pragma once

// TShipping, the "Select Shipping" dialog: the shipping method and every
// shipping, handling, insurance, discount and minimum setting of the current
// merchant account, loaded from the store when it opens, saved and uploaded
// by OK. TRateWindow adds and modifies the break points of its rate chart.
// The values and their conversions live in settings/shipping_settings.h;
// the upload in settings/shipping_upload.h.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "services/http_client.h"
#include "settings/shipping_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace quillcart {

class TShipping;

// Whether the break point window adds a row or modifies one.
enum class RateWindowMode { kAdd, kModify };

class TRateWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit TRateWindow(TShipping* shipping);

  // Opens modally in the shipping dialog's current mode; in modify mode for
  // the grid row `row` (from 0, the zero row being 0).
  void Open(int row);

  // The texts of the shipping dialog's comparison and of the mode, as each
  // paint sets them; Open runs it.
  void Prepare();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnOk();

  TShipping* shipping_;
  QGroupBox* group_;
  QLabel* label1_;
  QLineEdit* edit1_;
  QLabel* label2_;
  QLabel* label5_;
  QLineEdit* edit3_;
  QLabel* label4_;
  QPushButton* ok_;
  QPushButton* close_;
  QCheckBox* close_after_ok_;
};

class TShipping final : public QDialog {
  Q_OBJECT

 public:
  explicit TShipping(QWidget* parent);
  ~TShipping() override;

  // Every control from the store, with the defaults; the method's page shown.
  void LoadSettings();
  // Every value from the controls to the store, in one write.
  void SaveSettings();

  // The chart text of the grid's rows, and the grid from a chart text.
  std::string ChartToText() const;
  void TextToChart(const std::string& text);

  // The post limits of the upload (the service's 30 s and 3 attempts unless a
  // test shortens them).
  void SetPostLimits(int timeout_seconds, int attempts);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TRateWindow;

  void BuildMethodArea();
  void BuildUserChoicePage(QWidget* page);
  void BuildCalculationPage(QWidget* page);
  void BuildRateChartPage(QWidget* page);
  void BuildDiscountPage(QWidget* page);
  void BuildUpsPage(QWidget* page);
  void BuildHandlingPage(QWidget* page);
  void WireChoiceList(QListWidget* list, QPushButton* add, QPushButton* remove, bool base_rates);

  // Value access through the table.
  void LoadValue(const ShippingValue& value, const std::string& stored);
  bool SaveValue(const ShippingValue& value, std::string& text);

  // Handlers.
  void ListBox1Click();
  void ShowGlobalPage(int page);
  void HelpClick();
  void AddChoice(QListWidget* list, QPushButton* remove, bool base_rates);
  void RemoveChoice(QListWidget* list, QPushButton* remove);
  void EditChoice(QListWidget* list, QPushButton* remove, bool base_rates);
  void ShowCalculationExample();
  void ComboBox6Change();
  void GridClick();
  void GridDoubleClick(int row);
  void AddRateClick();
  void RemoveRateClick();
  void AddChartClick();
  void ChartListClick();
  void RemoveChartClick();
  void RenameChart();
  void MinimumComparisonChange();
  void DiscountEnabledClick();
  void PercentClick();
  void FlatClick();
  void MinimumEnabledClick();
  void MemoKeyUp();
  void HandlingKindClick(bool insurance);
  void HandlingEnabledClick(bool insurance);
  void Button2Click();

  // The numeric key rule on `box`, with what runs after every key.
  void NumericField(QLineEdit* box, std::function<void()> after);

  int Method() const;
  ChartRows GridRows() const;
  void SetGridRows(const ChartRows& rows);
  void SetZeroBaseRateFromGrid();
  void LoadStoredChart(int method);

  bool opened_ = false;
  bool loading_ = false;
  int post_timeout_ = kPostTimeoutSeconds;
  int post_attempts_ = kPostAttempts;
  ChartSet charts_;
  std::size_t shown_chart_ = 0;
  RateWindowMode rate_mode_ = RateWindowMode::kAdd;
  std::vector<std::pair<QWidget*, std::function<void()>>> numeric_fields_;

  QListWidget* list_box1_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* description_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* user_choice_page_ = nullptr;
  QWidget* calculation_page_ = nullptr;
  QWidget* rate_chart_page_ = nullptr;
  QWidget* discount_page_ = nullptr;
  QWidget* ups_page_ = nullptr;
  QWidget* handling_page_ = nullptr;
  QPushButton* ok_ = nullptr;

  // User choice page.
  QListWidget* list_box2_ = nullptr;
  QPushButton* remove_choice_ = nullptr;
  // Calculation page.
  QRadioButton* compare_[3] = {};
  QLineEdit* edit4_ = nullptr;
  QLabel* label10_ = nullptr;
  QLineEdit* edit8_ = nullptr;
  QLabel* label12_ = nullptr;
  QLineEdit* edit13_ = nullptr;
  QLabel* label20_ = nullptr;
  QLabel* message_label_ = nullptr;
  QLineEdit* edit6_ = nullptr;
  QLabel* base_list_label_ = nullptr;
  QListWidget* list_box4_ = nullptr;
  QPushButton* add_base_rate_ = nullptr;
  QPushButton* remove_base_rate_ = nullptr;
  QLabel* label3_ = nullptr;
  // Rate chart page.
  QComboBox* combo_box6_ = nullptr;
  QLabel* label16_ = nullptr;
  QLineEdit* edit9_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QPushButton* add_rate_ = nullptr;
  QPushButton* button12_ = nullptr;
  QLabel* chart_picture_ = nullptr;
  QLabel* charts_label_ = nullptr;
  QListWidget* list_box3_ = nullptr;
  QPushButton* add_chart_ = nullptr;
  QPushButton* button7_ = nullptr;
  // Discount page.
  QCheckBox* check_box3_ = nullptr;
  QRadioButton* radio_button4_ = nullptr;
  QRadioButton* radio_button5_ = nullptr;
  QComboBox* combo_box7_ = nullptr;
  QLineEdit* edit7_ = nullptr;
  QLineEdit* edit14_ = nullptr;
  QLineEdit* edit15_ = nullptr;
  QLabel* label27_ = nullptr;
  std::vector<QWidget*> discount_controls_;
  QCheckBox* check_box4_ = nullptr;
  QComboBox* combo_box5_ = nullptr;
  QLabel* label22_ = nullptr;
  QLineEdit* edit3_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  std::vector<QWidget*> minimum_controls_;
  // UPS page.
  QListWidget* check_list_box1_ = nullptr;
  // Handling page: [0] handling, [1] insurance.
  struct ChargeHalf {
    QCheckBox* enabled = nullptr;
    QGroupBox* kind_box = nullptr;
    QButtonGroup* kinds = nullptr;
    QLabel* first_label = nullptr;
    QLabel* rate_label = nullptr;
    QLabel* minimum_label = nullptr;
    QLabel* caption_label = nullptr;
    QLineEdit* base = nullptr;
    QLineEdit* rate = nullptr;
    QLineEdit* minimum = nullptr;
    QLineEdit* caption = nullptr;
  };
  ChargeHalf halves_[2];

  TRateWindow* rate_window_ = nullptr;
};

// The numeric field rule on a key press: a typed character the rule refuses
// is swallowed (true) with a beep. Keys that type nothing pass, so they take
// nothing away from the field.
bool RefuseNumericKey(const QKeyEvent* event);

}  // namespace quillcart
