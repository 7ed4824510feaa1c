#include "settings/ui/shipping_form.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>

#include "services/endpoints.h"
#include "services/library_state.h"
#include "services/prompts.h"
#include "services/shell.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "services/ui/key_filter.h"
#include "services/ui/qt_text.h"
#include "settings/shipping_upload.h"

namespace quillcart {

namespace {

constexpr int kPageHandling = 5;
constexpr int kPageDiscount = 3;

const char* const kComparisonWords[] = {"Dollar", "Weight", "Quantity"};

// Stored texts may hold anything; a list or combo index out of range picks
// the first entry.
int IndexIn(int n, int count) { return n >= 0 && n < count ? n : 0; }

QLabel* MakeLabel(QWidget* parent, const char* text, int x, int y, int w, int h = 18, const char* name = nullptr) {
  auto* label = new QLabel(ToQString(text), parent);
  if (name) label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y, w, h);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(x, y, w, 21);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* text, const char* name, int x, int y, int w, int h = 25) {
  auto* button = new QPushButton(ToQString(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(x, y, w, h);
  button->setAutoDefault(false);
  return button;
}

QListWidget* MakeList(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(x, y, w, h);
  return list;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, std::initializer_list<const char*> entries, int x, int y,
                     int w) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  for (const char* entry : entries) combo->addItem(ToQString(entry));
  combo->setGeometry(x, y, w, 22);
  combo->setEditable(false);
  return combo;
}

QRadioButton* MakeRadio(QWidget* parent, const char* text, const char* name, int x, int y, int w) {
  auto* radio = new QRadioButton(ToQString(text), parent);
  radio->setObjectName(QString::fromLatin1(name));
  radio->setGeometry(x, y, w, 20);
  return radio;
}

std::vector<std::string> ListEntries(const QListWidget* list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(FromQString(list->item(i)->text()));
  return entries;
}

void SetListEntries(QListWidget* list, const std::vector<std::string>& entries) {
  list->clear();
  for (const std::string& entry : entries) list->addItem(ToQString(entry));
}

std::vector<QString> RadioNames(const char* control) {
  std::vector<QString> names;
  for (const QString& name : QString::fromLatin1(control).split(QLatin1Char('|'))) names.push_back(name);
  return names;
}

// The radio buttons of a set, checked one by index (-1 unchecks all).
void CheckRadio(const std::vector<QRadioButton*>& radios, int index) {
  for (QRadioButton* radio : radios) radio->setAutoExclusive(false);
  for (std::size_t i = 0; i < radios.size(); ++i) radios[i]->setChecked(static_cast<int>(i) == index);
  for (QRadioButton* radio : radios) radio->setAutoExclusive(true);
}

int CheckedRadio(const std::vector<QRadioButton*>& radios) {
  for (std::size_t i = 0; i < radios.size(); ++i) {
    if (radios[i]->isChecked()) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

bool RefuseNumericKey(const QKeyEvent* event) {
  const char typed = TypedCharacter(event);
  if (typed == '\0' || NumericFieldKey(typed).accept) return false;
  // The refused character never reaches the box, and what was typed before
  // it stays as it was: not selected, so the next digit adds to it.
  Prompts().Beep();
  return true;
}

// ---- TRateWindow -------------------------------------------------------

TRateWindow::TRateWindow(TShipping* shipping)
    : QDialog(shipping),
      shipping_(shipping),
      group_(new QGroupBox(QStringLiteral("Comparison Range"), this)),
      label1_(MakeLabel(group_, "$$$", 10, 24, 16, 18, "Label1")),
      edit1_(MakeEdit(group_, "Edit1", 28, 22, 80)),
      label2_(MakeLabel(group_, "Starting Amount", 114, 24, 197, 18, "Label2")),
      label5_(MakeLabel(group_, "$$$$", 10, 54, 16, 18, "Label5")),
      edit3_(MakeEdit(group_, "Edit3", 28, 52, 80)),
      label4_(MakeLabel(group_, "Shipping Charge", 114, 54, 197, 18, "Label4")),
      ok_(MakeButton(this, "OK", "Button1", 170, 138, 75)),
      close_(MakeButton(this, "Close", "Button2", 252, 138, 75)),
      close_after_ok_(new QCheckBox(QStringLiteral("Close Window After OK"), this)) {
  setObjectName(QStringLiteral("RateWindow"));
  setWindowTitle(QStringLiteral("Add New Shipping Break Point"));
  setFixedSize(335, 172);
  // A window takes no font from its parent: the labels are laid out for the
  // shipping dialog's small one.
  setFont(shipping->font());
  group_->setObjectName(QStringLiteral("GroupBox1"));
  group_->setGeometry(8, 4, 319, 84);
  edit1_->setMaxLength(static_cast<int>(kChartFieldLength));
  edit3_->setMaxLength(static_cast<int>(kChartFieldLength));
  auto* note = MakeLabel(this, "Note:  Shipping Charges are always for the amount equal to and above the break point.",
                         8, 92, 319, 34);
  note->setWordWrap(true);
  close_after_ok_->setObjectName(QStringLiteral("CheckBox1"));
  close_after_ok_->setGeometry(8, 140, 156, 20);
  close_after_ok_->setChecked(true);
  ok_->setEnabled(false);
  for (QLineEdit* box : {edit1_, edit3_}) {
    box->installEventFilter(this);
    FilterEdits(box, NumericFieldKey);
  }
  connect(ok_, &QPushButton::clicked, this, &TRateWindow::OnOk);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void TRateWindow::Open(int row) {
  if (shipping_->rate_mode_ == RateWindowMode::kModify) {
    const ChartRows rows = shipping_->GridRows();
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    edit1_->setText(ToQString(rows[row].break_point));
    edit1_->setEnabled(false);
    edit3_->setText(ToQString(rows[row].charge));
    setWindowTitle(QStringLiteral("Modify Shipping Break Point..."));
    close_after_ok_->hide();
    close_->setText(QStringLiteral("Cancel"));
  }
  Prepare();
  exec();
}

void TRateWindow::Prepare() {
  label5_->setText(ToQString(CurrencySign()));
  const int comparison = shipping_->combo_box6_->currentIndex();
  if (comparison == 1 || comparison == 2) {
    const QString word = comparison == 1 ? QStringLiteral("Weight Break Point") : QStringLiteral("Quantity Break Point");
    group_->setTitle(word);
    label2_->setText(word);
    label1_->clear();
  } else {
    group_->setTitle(QStringLiteral("Price Break Point"));
    label2_->setText(QStringLiteral("Amount Break Point"));
    label1_->setText(ToQString(CurrencySign()));
  }
  label4_->setText(QStringLiteral("Shipping Charge Above Break Point"));
  if (shipping_->rate_mode_ == RateWindowMode::kModify) {
    edit3_->setFocus();
    edit3_->selectAll();
  } else {
    edit1_->clear();
    edit3_->clear();
    setWindowTitle(QStringLiteral("Add New Shipping Break Point..."));
    close_after_ok_->show();
    close_->setText(QStringLiteral("Close"));
    edit1_->setEnabled(true);
    edit1_->setFocus();
  }
  // OK left enabled by the previous use would take the emptied fields and
  // blank the zero row's charge.
  ok_->setEnabled(!edit1_->text().isEmpty() && !edit3_->text().isEmpty());
}

bool TRateWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit1_ && watched != edit3_) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) return RefuseNumericKey(static_cast<QKeyEvent*>(event));
  if (event->type() != QEvent::KeyRelease) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  ok_->setEnabled(!edit1_->text().isEmpty() && !edit3_->text().isEmpty());
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (enter && ok_->isEnabled()) ok_->click();
  return false;
}

void TRateWindow::OnOk() {
  ChartRows rows = shipping_->GridRows();
  const std::string break_point = FromQString(edit1_->text());
  const std::string charge = FromQString(edit3_->text());
  const BreakPointResult result = ApplyBreakPoint(rows, break_point, charge);
  if (result.refused) {
    Prompts().Message({"Warning",
                       "A rate chart holds at most " + std::to_string(kMaxChartRows) +
                           " break points. Remove one before you add another.",
                       PromptButtons::kOk, PromptIcon::kWarning, this});
    return;
  }
  shipping_->SetGridRows(rows);
  if (result.zero_changed) shipping_->edit9_->setText(edit3_->text());
  if (result.selected >= 0) shipping_->grid_->selectRow(result.selected);
  if (close_after_ok_->isChecked() || shipping_->rate_mode_ == RateWindowMode::kModify) accept();
}

// ---- TShipping ---------------------------------------------------------

TShipping::TShipping(QWidget* parent) : QDialog(parent) {
  SetMessageOwnerWindow(this);
  setObjectName(QStringLiteral("Shipping"));
  setWindowTitle(QStringLiteral("Select Shipping"));
  setFixedSize(591, 379);
  // The layout is drawn for a small dialog font.
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  BuildMethodArea();
  rate_window_ = new TRateWindow(this);
}

TShipping::~TShipping() {
  if (MessageOwnerWindow() == this) SetMessageOwnerWindow(nullptr);
}

void TShipping::SetPostLimits(int timeout_seconds, int attempts) {
  post_timeout_ = timeout_seconds;
  post_attempts_ = attempts;
}

void TShipping::BuildMethodArea() {
  list_box1_ = new QListWidget(this);
  list_box1_->setObjectName(QStringLiteral("ListBox1"));
  list_box1_->setGeometry(8, 8, 190, 98);
  list_box1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int i = 0; i < kMethodCount; ++i) list_box1_->addItem(ToQString(MethodText(i).entry));
  connect(list_box1_, &QListWidget::currentRowChanged, this, [this] {
    if (!loading_) ListBox1Click();
  });

  title_ = MakeLabel(this, "Ship By User Choice", 206, 4, 316, 24, "Title");
  QFont title_font = title_->font();
  title_font.setPixelSize(13);
  title_font.setBold(true);
  title_->setFont(title_font);
  description_ = MakeLabel(this, "", 206, 28, 377, 80, "Description");
  description_->setWordWrap(true);
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* help = MakeButton(this, "Help", "HelpButton", 528, 4, 55, 22);
  connect(help, &QPushButton::clicked, this, &TShipping::HelpClick);

  auto* group = new QGroupBox(QStringLiteral("Shipping Settings:"), this);
  group->setObjectName(QStringLiteral("GroupBox1"));
  group->setGeometry(8, 110, 575, 228);
  pages_ = new QStackedWidget(group);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pages_->setGeometry(8, 20, 559, 202);
  const char* page_names[] = {"UserChoice", "Calculation", "RateChart", "Discount", "UPS", "Handling"};
  QWidget* pages[6];
  for (int i = 0; i < 6; ++i) {
    pages[i] = new QWidget(pages_);
    pages[i]->setObjectName(QString::fromLatin1(page_names[i]));
    pages_->addWidget(pages[i]);
  }
  user_choice_page_ = pages[0];
  calculation_page_ = pages[1];
  rate_chart_page_ = pages[2];
  discount_page_ = pages[3];
  ups_page_ = pages[4];
  handling_page_ = pages[5];
  BuildUserChoicePage(pages[0]);
  BuildCalculationPage(pages[1]);
  BuildRateChartPage(pages[2]);
  BuildDiscountPage(pages[3]);
  BuildUpsPage(pages[4]);
  BuildHandlingPage(pages[5]);
  // The fields' lengths are those the values table gives the command line too.
  for (const ShippingValue& value : ShippingValues()) {
    if (value.max_length == 0) continue;
    if (auto* field = pages_->findChild<QLineEdit*>(QString::fromLatin1(value.control)))
      field->setMaxLength(static_cast<int>(value.max_length));
  }

  auto* handling = MakeButton(this, "Handling and Insurance...", "HandlingButton", 8, 346, 160);
  connect(handling, &QPushButton::clicked, this, [this] { ShowGlobalPage(kPageHandling); });
  auto* discounts = MakeButton(this, "Discounts and Minimums...", "DiscountButton", 176, 346, 160);
  connect(discounts, &QPushButton::clicked, this, [this] { ShowGlobalPage(kPageDiscount); });
  auto* cancel = MakeButton(this, "Cancel", "Button1", 428, 346, 75);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  ok_ = MakeButton(this, "OK", "Button2", 508, 346, 75);
  connect(ok_, &QPushButton::clicked, this, &TShipping::Button2Click);
}

void TShipping::BuildUserChoicePage(QWidget* page) {
  list_box2_ = MakeList(page, "ListBox2", 8, 8, 380, 186);
  list_box2_->setToolTip(QStringLiteral(
      "List of user available shipping choices that will be inserted into your checkout form."));
  auto* add = MakeButton(page, "Add User Choice Item...", "AddUserChoice", 398, 8, 152);
  remove_choice_ = MakeButton(page, "Remove User Choice Item...", "RemoveUserChoice", 398, 40, 152);
  WireChoiceList(list_box2_, add, remove_choice_, false);
  page->installEventFilter(this);
}

// The user choice list and the base rate list work alike.
void TShipping::WireChoiceList(QListWidget* list, QPushButton* add, QPushButton* remove, bool base_rates) {
  remove->setEnabled(false);
  connect(add, &QPushButton::clicked, this, [this, list, remove, base_rates] {
    if (base_rates) remove->setEnabled(false);
    AddChoice(list, remove, base_rates);
  });
  connect(remove, &QPushButton::clicked, this, [this, list, remove] { RemoveChoice(list, remove); });
  connect(list, &QListWidget::itemSelectionChanged, this,
          [list, remove] { remove->setEnabled(!list->selectedItems().isEmpty()); });
  connect(list, &QListWidget::itemDoubleClicked, this,
          [this, list, remove, base_rates] { EditChoice(list, remove, base_rates); });
}

void TShipping::BuildCalculationPage(QWidget* page) {
  const char* names[] = {"RadioButton1", "RadioButton2", "RadioButton3"};
  const char* texts[] = {"By Weight", "By Quantity", "By Order Total"};
  for (int i = 0; i < 3; ++i) {
    compare_[i] = MakeRadio(page, texts[i], names[i], 8, 6 + 22 * i, 120);
    connect(compare_[i], &QRadioButton::clicked, this, &TShipping::ShowCalculationExample);
  }
  label10_ = MakeLabel(page, "Unit Rate", 132, 8, 120, 18, "Label10");
  edit4_ = MakeEdit(page, "Edit4", 256, 6, 70);
  edit4_->setToolTip(QStringLiteral("Enter the rate to charge"));
  label12_ = MakeLabel(page, "Base Rate", 132, 34, 120, 18, "Label12");
  edit8_ = MakeEdit(page, "Edit8", 256, 32, 70);
  label20_ = MakeLabel(page, "Minimum Charge", 132, 60, 120, 18, "Label20");
  edit13_ = MakeEdit(page, "Edit13", 256, 58, 70);
  edit13_->setToolTip(QStringLiteral(
      "Enter the minimum shipping charge that will be applied if the calculations are not large enough"));
  message_label_ = MakeLabel(page, "Enter Shipping Message", 8, 90, 300, 18, "MessageLabel");
  edit6_ = MakeEdit(page, "Edit6", 8, 108, 318);
  base_list_label_ = MakeLabel(page, "User Selectable Base Rate List", 8, 84, 300, 18, "BaseRateListLabel");
  list_box4_ = MakeList(page, "ListBox4", 8, 102, 230, 92);
  add_base_rate_ = MakeButton(page, "Add Base Rate Item...", "AddBaseRate", 244, 102, 140);
  remove_base_rate_ = MakeButton(page, "Remove Base Rate Item...", "RemoveBaseRate", 244, 134, 140);
  WireChoiceList(list_box4_, add_base_rate_, remove_base_rate_, true);
  label3_ = MakeLabel(page, "Example:", 334, 4, 218, 192, "Label3");
  label3_->setWordWrap(true);
  label3_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label3_->setTextFormat(Qt::PlainText);
  label3_->setStyleSheet(QStringLiteral("color: white; background: #1f3b4d; padding: 4px;"));
  for (QLineEdit* box : {edit4_, edit8_, edit13_}) NumericField(box, [this] { ShowCalculationExample(); });
  page->installEventFilter(this);
}

void TShipping::BuildRateChartPage(QWidget* page) {
  MakeLabel(page, "Compare By:", 8, 8, 74);
  combo_box6_ = MakeCombo(page, "ComboBox6", {"Dollar", "Weight", "Quantity"}, 82, 6, 100);
  connect(combo_box6_, &QComboBox::currentIndexChanged, this, &TShipping::ComboBox6Change);
  label16_ = MakeLabel(page, "Zero Base Rate", 192, 8, 120, 18, "Label16");
  edit9_ = MakeEdit(page, "Edit9", 314, 6, 64);
  NumericField(edit9_, [this] {
    // The zero row takes the field's text, wherever it stands in the grid.
    ChartRows rows = GridRows();
    const bool had_zero = ZeroRowIndex(rows) >= 0;
    SetZeroBaseRate(rows, FromQString(edit9_->text()));
    const int zero = ZeroRowIndex(rows);
    if (had_zero) grid_->item(zero, 1)->setText(ToQString(rows[zero].charge));
    else SetGridRows(rows);
  });

  grid_ = new QTableWidget(0, 2, page);
  grid_->setObjectName(QStringLiteral("StringGrid1"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("Dollar"), QStringLiteral("Rate ($)")});
  grid_->verticalHeader()->hide();
  grid_->setColumnWidth(0, 71);
  grid_->setColumnWidth(1, 66);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(18);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  connect(grid_, &QTableWidget::cellClicked, this, &TShipping::GridClick);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { GridDoubleClick(row); });
  add_rate_ = MakeButton(page, "Add Rate...", "AddRate", 0, 0, 75);
  connect(add_rate_, &QPushButton::clicked, this, &TShipping::AddRateClick);
  button12_ = MakeButton(page, "Remove...", "Button12", 0, 0, 75);
  button12_->setEnabled(false);
  connect(button12_, &QPushButton::clicked, this, &TShipping::RemoveRateClick);

  chart_picture_ = new QLabel(page);
  chart_picture_->setObjectName(QStringLiteral("Image1"));
  chart_picture_->setGeometry(390, 32, 160, 160);
  chart_picture_->setFrameShape(QFrame::StyledPanel);
  chart_picture_->setWordWrap(true);
  chart_picture_->setAlignment(Qt::AlignCenter);
  chart_picture_->setText(QStringLiteral("Charges apply at and above each break point."));

  charts_label_ = MakeLabel(page, "User Selectable Items:", 8, 32, 180, 18, "ChartsLabel");
  list_box3_ = MakeList(page, "ListBox3", 8, 50, 180, 110);
  add_chart_ = MakeButton(page, "Add Item...", "AddChart", 8, 166, 86);
  button7_ = MakeButton(page, "Remove...", "Button7", 102, 166, 86);
  button7_->setEnabled(false);
  connect(list_box3_, &QListWidget::itemClicked, this, &TShipping::ChartListClick);
  connect(list_box3_, &QListWidget::itemDoubleClicked, this, &TShipping::RenameChart);
  connect(add_chart_, &QPushButton::clicked, this, &TShipping::AddChartClick);
  connect(button7_, &QPushButton::clicked, this, &TShipping::RemoveChartClick);
}

void TShipping::BuildDiscountPage(QWidget* page) {
  check_box3_ = new QCheckBox(QStringLiteral("Enable Global Discount"), page);
  check_box3_->setObjectName(QStringLiteral("CheckBox3"));
  check_box3_->setGeometry(8, 4, 240, 20);
  connect(check_box3_, &QCheckBox::clicked, this, &TShipping::DiscountEnabledClick);
  radio_button4_ = MakeRadio(page, "% Discount", "RadioButton4", 8, 28, 100);
  radio_button5_ = MakeRadio(page, "Flat Discount", "RadioButton5", 112, 28, 120);
  radio_button4_->setChecked(true);
  connect(radio_button4_, &QRadioButton::clicked, this, &TShipping::PercentClick);
  connect(radio_button5_, &QRadioButton::clicked, this, &TShipping::FlatClick);
  auto* if_label = MakeLabel(page, "If the order ", 8, 58, 62);
  combo_box7_ = MakeCombo(page, "ComboBox7", {"total", "quantity", "weight"}, 70, 56, 84);
  auto* exceeds = MakeLabel(page, "exceeds", 158, 58, 46);
  edit7_ = MakeEdit(page, "Edit7", 206, 56, 60);
  auto* by_label = MakeLabel(page, "Discount the entire order by:", 8, 88, 160);
  edit14_ = MakeEdit(page, "Edit14", 170, 86, 60);
  label27_ = MakeLabel(page, "%", 234, 88, 30, 18, "Label27");
  auto* caption_label = MakeLabel(page, "Discount Caption Displayed in the Shopping Cart", 8, 116, 272);
  edit15_ = MakeEdit(page, "Edit15", 8, 134, 258);
  discount_controls_ = {if_label, exceeds, by_label, label27_, caption_label, radio_button4_, radio_button5_,
                        edit7_,   edit14_, edit15_,  combo_box7_};
  NumericField(edit7_, nullptr);
  NumericField(edit14_, [this] {
    if (!radio_button4_->isChecked()) return;
    const std::string capped = CapPercentDiscount(FromQString(edit14_->text()));
    if (capped != FromQString(edit14_->text())) edit14_->setText(ToQString(capped));
  });

  check_box4_ = new QCheckBox(QStringLiteral("Enable Product Minimum Restrictions"), page);
  check_box4_->setObjectName(QStringLiteral("CheckBox4"));
  check_box4_->setGeometry(284, 4, 268, 20);
  connect(check_box4_, &QCheckBox::clicked, this, &TShipping::MinimumEnabledClick);
  auto* by = MakeLabel(page, "Minimum Calculation By:", 284, 30, 140);
  combo_box5_ = MakeCombo(page, "ComboBox5", {"Dollar", "Weight", "Quantity"}, 430, 28, 110);
  connect(combo_box5_, &QComboBox::currentIndexChanged, this, &TShipping::MinimumComparisonChange);
  label22_ = MakeLabel(page, "Minimum:", 284, 58, 190, 18, "Label22");
  edit3_ = MakeEdit(page, "Edit3", 478, 56, 72);
  NumericField(edit3_, nullptr);
  auto* memo_label = MakeLabel(
      page, "Enter the message to display when your customer has not met the minimum requirements", 284, 80, 268,
      38);
  memo_label->setWordWrap(true);
  memo1_ = new QPlainTextEdit(page);
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setGeometry(284, 120, 266, 76);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo1_->installEventFilter(this);
  minimum_controls_ = {by, label22_, memo_label, combo_box5_, edit3_, memo1_};
}

void TShipping::BuildUpsPage(QWidget* page) {
  MakeLabel(page, "Origin Country", 8, 8, 120);
  MakeCombo(page, "ComboBox2", {"United States", "Puerto Rico"}, 128, 6, 140);
  MakeLabel(page, "Shipping Postal Code", 8, 36, 120);
  MakeEdit(page, "Edit5", 128, 34, 60);
  MakeLabel(page, "Pickup Type", 8, 64, 120);
  MakeCombo(page, "ComboBox3",
            {"Regular Daily Pickup", "On Call Air", "One Time Pickup", "Letter Center", "Customer Counter"}, 128,
            62, 140);
  MakeLabel(page, "Package Container", 8, 92, 120);
  MakeCombo(page, "ComboBox4",
            {"Your Packaging", "UPS Letter Envelope", "UPS Tube", "UPS Express Box", "UPS Worldwide 25KG Box",
             "UPS Worldwide 10KG Box"},
            128, 90, 140);
  MakeLabel(page, "Additional Cost:  $", 8, 120, 120);
  QLineEdit* edit12 = MakeEdit(page, "Edit12", 128, 118, 60);
  edit12->setToolTip(QStringLiteral("Enter an additional cost for Quillcart to add to all shipping quotes."));
  NumericField(edit12, nullptr);
  MakeLabel(page, "Fallback Price", 8, 148, 120);
  QLineEdit* fall_price = MakeEdit(page, "FallPrice", 128, 146, 60);
  KeyFilter::Install(fall_price, NumericFieldKey);
  MakeLabel(page, "Fallback Message", 8, 176, 120);
  MakeEdit(page, "FallMessage", 128, 174, 140);

  MakeLabel(page, "Available Services", 270, 4, 200);
  check_list_box1_ = new QListWidget(page);
  check_list_box1_->setObjectName(QStringLiteral("CheckListBox1"));
  check_list_box1_->setGeometry(270, 22, 200, 174);
  check_list_box1_->setToolTip(
      QStringLiteral("Enable or disable the UPS services that your company offers to your customers."));
  for (const char* name : UpsServiceNames()) {
    auto* item = new QListWidgetItem(ToQString(name), check_list_box1_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  auto* picture = new QLabel(QStringLiteral("UPS"), page);
  picture->setObjectName(QStringLiteral("Image2"));
  picture->setGeometry(478, 22, 72, 72);
  picture->setFrameShape(QFrame::StyledPanel);
  picture->setAlignment(Qt::AlignCenter);
}

void TShipping::BuildHandlingPage(QWidget* page) {
  struct HalfNames {
    const char* enable;
    const char* group;
    const char* edits[4];
    const char* labels[3];
    const char* first;
    const char* caption;
  };
  static const HalfNames names[2] = {
      {"Enable Handling Calculation", "RadioGroup1", {"Edit1", "Edit11", "Edit2", "Edit10"},
       {"Label18", "Label29", "Label30"}, "Handling Charge:", "Handling Caption Displayed in the Shopping Cart"},
      {"Enable Insurance Calculation", "RadioGroup2", {"Edit16", "Edit17", "Edit18", "Edit19"},
       {"Label8", "Label31", "Label32"}, "Insurance Charge:", "Insurance Caption Displayed in the Shopping Cart"},
  };
  for (int h = 0; h < 2; ++h) {
    const int x = h * 284;
    ChargeHalf& half = halves_[h];
    const HalfNames& n = names[h];
    half.enabled = new QCheckBox(ToQString(n.enable), page);
    half.enabled->setObjectName(h == 0 ? QStringLiteral("CheckBox2") : QStringLiteral("CheckBox1"));
    half.enabled->setGeometry(x + 8, 4, 260, 20);
    half.kind_box = new QGroupBox(QStringLiteral("Calculate By:"), page);
    half.kind_box->setObjectName(QString::fromLatin1(n.group));
    half.kind_box->setGeometry(x + 8, 26, 104, 106);
    half.kinds = new QButtonGroup(half.kind_box);
    const char* kinds[] = {"Flat Rate", "Total", "Quantity", "Weight"};
    for (int k = 0; k < 4; ++k) {
      auto* radio = new QRadioButton(ToQString(kinds[k]), half.kind_box);
      radio->setGeometry(8, 20 + 21 * k, 92, 20);
      half.kinds->addButton(radio, k);
    }
    half.kinds->button(0)->setChecked(true);
    half.first_label = MakeLabel(page, n.first, x + 118, 34, 100, 18, n.labels[0]);
    half.rate_label = MakeLabel(page, "Rate Charge:", x + 118, 62, 100, 18, n.labels[1]);
    half.minimum_label = MakeLabel(page, "Minimum Charge:", x + 118, 90, 100, 18, n.labels[2]);
    half.base = MakeEdit(page, n.edits[0], x + 218, 32, 54);
    half.rate = MakeEdit(page, n.edits[1], x + 218, 60, 54);
    half.minimum = MakeEdit(page, n.edits[2], x + 218, 88, 54);
    half.caption_label = MakeLabel(page, n.caption, x + 8, 138, 268);
    half.caption = MakeEdit(page, n.edits[3], x + 8, 156, 264);
    for (QLineEdit* box : {half.base, half.rate, half.minimum}) NumericField(box, nullptr);
    const bool insurance = h == 1;
    connect(half.kinds, &QButtonGroup::idClicked, this, [this, insurance] { HandlingKindClick(insurance); });
    connect(half.enabled, &QCheckBox::clicked, this, [this, insurance] { HandlingEnabledClick(insurance); });
  }
}

// ---- Key handling ------------------------------------------------------

void TShipping::NumericField(QLineEdit* box, std::function<void()> after) {
  box->installEventFilter(this);
  FilterEdits(box, NumericFieldKey);  // pasted and dropped text too
  numeric_fields_.emplace_back(box, std::move(after));
}

bool TShipping::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    for (auto& field : numeric_fields_) {
      if (field.first == watched)
        return RefuseNumericKey(static_cast<QKeyEvent*>(event));
    }
  }
  if (event->type() == QEvent::KeyRelease) {
    if (watched == memo1_) {
      MemoKeyUp();
      return false;
    }
    for (auto& [field, after] : numeric_fields_) {
      if (field != watched) continue;
      if (after) after();
      return false;
    }
  }
  if (event->type() == QEvent::MouseButtonPress) {
    // A press on the page itself, not on one of its controls.
    if (watched == user_choice_page_) {
      remove_choice_->setEnabled(false);
      list_box2_->clearSelection();
      list_box2_->setCurrentRow(-1, QItemSelectionModel::Clear);
    } else if (watched == calculation_page_) {
      list_box4_->clearSelection();
      list_box4_->setCurrentRow(-1, QItemSelectionModel::Clear);
      remove_base_rate_->setEnabled(false);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- Opening, loading and saving ----------------------------------------

void TShipping::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  loading_ = true;
  list_box1_->setCurrentRow(0);
  loading_ = false;
  LoadSettings();
  ok_->setFocus();
  label16_->setText(ToQString("Zero Base Rate " + CurrencySign()));
  grid_->setHorizontalHeaderItem(1, new QTableWidgetItem(ToQString("Rate (" + CurrencySign() + ")")));
  // The first row is the zero row; a chart without one gets one rather than
  // have another break point turned into 0.
  ChartRows rows = GridRows();
  if (!rows.empty() && rows[0].break_point.empty()) rows[0].break_point = "0";
  if (ZeroRowIndex(rows) < 0) SetZeroBaseRate(rows, "0");
  SetGridRows(rows);
}

void TShipping::LoadValue(const ShippingValue& value, const std::string& stored) {
  const std::string text = WithDefault(value, stored);
  QWidget* control = findChild<QWidget*>(QString::fromLatin1(value.control));
  switch (value.form) {
    case ValueForm::kNumber: {
      const int n = NumberFromText(text);
      if (auto* list = qobject_cast<QListWidget*>(control)) list->setCurrentRow(IndexIn(n, list->count()));
      else if (auto* combo = qobject_cast<QComboBox*>(control)) combo->setCurrentIndex(IndexIn(n, combo->count()));
      else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        auto* kinds = group->findChild<QButtonGroup*>();
        kinds->button(IndexIn(n, static_cast<int>(kinds->buttons().size())))->setChecked(true);
      }
      break;
    }
    case ValueForm::kChoice:
    case ValueForm::kFlag: {
      std::vector<QRadioButton*> radios;
      for (const QString& name : RadioNames(value.control)) radios.push_back(findChild<QRadioButton*>(name));
      if (radios.size() == 1 && !radios[0]) {
        if (auto* check = qobject_cast<QCheckBox*>(control)) check->setChecked(FlagFromText(text));
        break;
      }
      if (value.form == ValueForm::kFlag) {
        CheckRadio(radios, FlagFromText(text) ? 1 : 0);
      } else {
        int index = -1;
        for (std::size_t i = 0; i < radios.size(); ++i) {
          if (text == std::to_string(i)) index = static_cast<int>(i);
        }
        CheckRadio(radios, index);
      }
      break;
    }
    case ValueForm::kField:
      if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(ToQString(text));
      else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) memo->setPlainText(ToQString(text));
      break;
    case ValueForm::kList: {
      std::vector<std::string> entries = TextToList(text);
      if (control == list_box3_ && entries.size() > kMaxCharts) entries.resize(kMaxCharts);
      SetListEntries(static_cast<QListWidget*>(control), entries);
      break;
    }
    case ValueForm::kServiceFlags: {
      UpsServices services{};
      for (std::size_t i = 0; i < kUpsServiceCount; ++i) {
        services[i] = check_list_box1_->item(static_cast<int>(i))->checkState() == Qt::Checked;
      }
      ReadUpsServices(text, services);
      for (std::size_t i = 0; i < kUpsServiceCount; ++i) {
        check_list_box1_->item(static_cast<int>(i))->setCheckState(services[i] ? Qt::Checked : Qt::Unchecked);
      }
      break;
    }
    case ValueForm::kChart:
    case ValueForm::kMultipleChart:
      break;  // read by the method's page
  }
}

void TShipping::LoadSettings() {
  const std::vector<ShippingValue>& table = ShippingValues();
  std::vector<std::string> names;
  for (const ShippingValue& value : table) names.push_back(value.name);
  const std::vector<std::string> stored = ReadAccountValues(names);
  loading_ = true;
  for (std::size_t i = 0; i < table.size(); ++i) LoadValue(table[i], i < stored.size() ? stored[i] : std::string());
  loading_ = false;

  ListBox1Click();
  ShowCalculationExample();
  ComboBox6Change();
  MinimumComparisonChange();
  MinimumEnabledClick();
  DiscountEnabledClick();
  if (radio_button4_->isChecked()) PercentClick();
  if (radio_button5_->isChecked()) FlatClick();
  for (bool insurance : {false, true}) HandlingEnabledClick(insurance);
}

bool TShipping::SaveValue(const ShippingValue& value, std::string& text) {
  QWidget* control = findChild<QWidget*>(QString::fromLatin1(value.control));
  switch (value.form) {
    case ValueForm::kNumber:
      if (auto* list = qobject_cast<QListWidget*>(control)) text = std::to_string(std::max(0, list->currentRow()));
      else if (auto* combo = qobject_cast<QComboBox*>(control)) text = std::to_string(std::max(0, combo->currentIndex()));
      else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        text = std::to_string(std::max(0, group->findChild<QButtonGroup*>()->checkedId()));
      }
      return true;
    case ValueForm::kChoice:
    case ValueForm::kFlag: {
      std::vector<QRadioButton*> radios;
      for (const QString& name : RadioNames(value.control)) radios.push_back(findChild<QRadioButton*>(name));
      if (radios.size() == 1 && !radios[0]) {
        text = FlagText(static_cast<QCheckBox*>(control)->isChecked());
        return true;
      }
      const int checked = CheckedRadio(radios);
      if (value.form == ValueForm::kFlag) {
        text = FlagText(checked == 1);
        return true;
      }
      if (checked < 0) return false;  // none checked: the stored value stays
      text = std::to_string(checked);
      return true;
    }
    case ValueForm::kField:
      if (auto* edit = qobject_cast<QLineEdit*>(control)) text = FromQString(edit->text());
      else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) text = FromQString(memo->toPlainText());
      return true;
    case ValueForm::kList:
      text = ListToText(ListEntries(static_cast<QListWidget*>(control)));
      return true;
    case ValueForm::kServiceFlags: {
      UpsServices services{};
      for (std::size_t i = 0; i < kUpsServiceCount; ++i) {
        services[i] = check_list_box1_->item(static_cast<int>(i))->checkState() == Qt::Checked;
      }
      text = UpsServicesText(services);
      return true;
    }
    case ValueForm::kChart:
      if (Method() != kSingleRateChart) return false;
      text = ";" + ChartToText();
      return true;
    case ValueForm::kMultipleChart:
      if (Method() != kMultipleRateChart) return false;
      // The chart in the grid goes back into its slot first.
      ChartListClick();
      text = MultipleChartText(charts_);
      return true;
  }
  return false;
}

void TShipping::SaveSettings() {
  std::vector<StoreValue> values;
  for (const ShippingValue& value : ShippingValues()) {
    std::string text;
    if (SaveValue(value, text)) values.push_back({value.name, std::move(text)});
  }
  WriteAccountValues(values);
}

// ---- Charts in the grid ------------------------------------------------

ChartRows TShipping::GridRows() const {
  ChartRows rows;
  for (int r = 0; r < grid_->rowCount(); ++r) {
    auto cell = [this, r](int c) {
      QTableWidgetItem* item = grid_->item(r, c);
      return item ? FromQString(item->text()) : std::string();
    };
    rows.push_back({cell(0), cell(1)});
  }
  return rows;
}

void TShipping::SetGridRows(const ChartRows& rows) {
  const std::size_t count = std::min(rows.size(), kMaxChartRows);
  grid_->setRowCount(static_cast<int>(count));
  for (std::size_t r = 0; r < count; ++r) {
    grid_->setItem(static_cast<int>(r), 0, new QTableWidgetItem(ToQString(rows[r].break_point)));
    grid_->setItem(static_cast<int>(r), 1, new QTableWidgetItem(ToQString(rows[r].charge)));
  }
}

std::string TShipping::ChartToText() const { return quillcart::ChartToText(GridRows()); }

void TShipping::TextToChart(const std::string& text) {
  ChartRows rows = quillcart::TextToChart(text);
  // The zero base rate field edits the zero row: a chart shown here has one.
  if (ZeroRowIndex(rows) < 0) SetZeroBaseRate(rows, "0");
  SetGridRows(rows);
}

void TShipping::SetZeroBaseRateFromGrid() { edit9_->setText(ToQString(ZeroBaseRate(GridRows()))); }

void TShipping::LoadStoredChart(int method) {
  if (method == kSingleRateChart) {
    TextToChart(ReadAccountValue("RateChartData"));
  } else {
    charts_ = ChartSetFromStore(ListToText(ListEntries(list_box3_)), ReadAccountValue("MRateChartData"));
    shown_chart_ = 0;
    TextToChart(charts_.charts.empty() ? std::string() : charts_.charts[0]);
    if (!charts_.names.empty()) list_box3_->setCurrentRow(0);
    button7_->setEnabled(list_box3_->currentRow() >= 0);
  }
  SetZeroBaseRateFromGrid();
}

// ---- Methods and pages -------------------------------------------------

int TShipping::Method() const { return std::max(0, list_box1_->currentRow()); }

void TShipping::ListBox1Click() {
  const int method = Method();
  const MethodTexts& texts = MethodText(method);
  title_->setText(ToQString(texts.title));
  description_->setText(ToQString(texts.description));
  static const int kPageOf[kMethodCount] = {0, 1, 1, 2, 2, 4};
  pages_->setCurrentIndex(kPageOf[method]);
  if (method == kRateCalculation || method == kMultipleBaseRate) {
    const bool single = method == kRateCalculation;
    for (QWidget* w : std::initializer_list<QWidget*>{edit8_, label12_, edit13_, label20_, edit6_, message_label_,
                                                      label3_}) {
      w->setVisible(single);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{list_box4_, base_list_label_, add_base_rate_, remove_base_rate_}) {
      w->setVisible(!single);
    }
  }
  if (method == kSingleRateChart || method == kMultipleRateChart) {
    const bool single = method == kSingleRateChart;
    if (single) {
      grid_->setGeometry(list_box3_->x(), 32, 160, 130);
    } else {
      grid_->setGeometry(chart_picture_->geometry().right() + 1 - 160, 32, 160, 130);
    }
    add_rate_->move(grid_->x(), 166);
    button12_->move(grid_->geometry().right() + 1 - button12_->width(), 166);
    chart_picture_->setVisible(single);
    for (QWidget* w : std::initializer_list<QWidget*>{list_box3_, add_chart_, button7_, charts_label_}) {
      w->setVisible(!single);
    }
    LoadStoredChart(method);
  }
}

void TShipping::ShowGlobalPage(int page) {
  pages_->setCurrentIndex(page);
  if (page == kPageHandling) {
    title_->setText(QStringLiteral("Handling and Insurance (Global Settings)"));
    description_->setText(QStringLiteral(
        "The Handling and Insurance settings allow you to automatically add additional charges to orders for "
        "handling fees or shipment insurance.  Both handling and insurance may be set as fixed rates or based on "
        "total weight, total items purchased or total order amount."));
    for (bool insurance : {false, true}) HandlingEnabledClick(insurance);
  } else {
    title_->setText(QStringLiteral("Discounts and Minimums (Global Settings)"));
    description_->setText(QStringLiteral(
        "The Discounts and Minimums settings allow you to set a fixed or percentage-based global discount on the "
        "total order if the order exceeds a specified weight, quantity of items purchased or amount spent.  You "
        "can also set minimum requirements your customers must meet before they can order from your site."));
    DiscountEnabledClick();
    MinimumEnabledClick();
  }
}

void TShipping::HelpClick() {
  OpenInBrowser(MakerPage(MethodText(Method()).help_page));
  if (pages_->currentIndex() == kPageHandling) OpenInBrowser(MakerPage("/web/support/ver5/handling.asp"));
  if (pages_->currentIndex() == kPageDiscount) OpenInBrowser(MakerPage("/web/support/ver5/discount.asp"));
}

// ---- Choice lists ------------------------------------------------------

void TShipping::AddChoice(QListWidget* list, QPushButton*, bool base_rates) {
  const std::string name = Prompts().Input(
      {"Enter New Shipping Item...", "Enter the new shipping item", "", this});
  if (name.empty()) return;
  const std::string rate = base_rates
      ? Prompts().Input({"Enter New Base Shipping Rate...", "Enter the base rate as a decimal ($5.38 = 5.38)", "", this})
      : Prompts().Input({"Enter New Shipping Rate...", "Enter the shipping rate as a decimal ($5.38 = 5.38)", "", this});
  list->addItem(ToQString(ChoiceEntry(name, NormaliseRate(rate))));
}

void TShipping::RemoveChoice(QListWidget* list, QPushButton* remove) {
  QListWidgetItem* item = list->currentItem();
  if (!item || !item->isSelected()) return;
  const std::string entry = FromQString(item->text());
  if (Prompts().Message({"Confirmation", "Remove Shipping Item (" + entry + ")?", PromptButtons::kYesNo,
                         PromptIcon::kQuestion, this}) != PromptAnswer::kYes) {
    return;
  }
  delete list->takeItem(list->row(item));
  list->clearSelection();
  remove->setEnabled(false);
}

void TShipping::EditChoice(QListWidget* list, QPushButton* remove, bool base_rates) {
  remove->setEnabled(false);
  QListWidgetItem* item = list->currentItem();
  if (!item) return;
  const std::string entry = FromQString(item->text());
  const std::string name = SplitChoiceEntry(entry, 0);
  const std::string rate = SplitChoiceEntry(entry, 1);
  const std::string typed =
      base_rates ? Prompts().Input({"Enter New Base Rate...", "Enter the new base rate for " + name, rate, this})
                 : Prompts().Input({"Enter New Shipping Rate...", "Enter the new tax rate for " + name, rate, this});
  item->setText(ToQString(ChoiceEntry(name, NormaliseRate(typed))));
}

// ---- Calculation page --------------------------------------------------

void TShipping::ShowCalculationExample() {
  int checked = -1;
  for (int i = 0; i < 3; ++i) {
    if (compare_[i]->isChecked()) checked = i;
  }
  if (checked < 0) return;
  const CalculationExample example = MakeCalculationExample(
      checked, FromQString(edit4_->text()), FromQString(edit8_->text()), FromQString(edit13_->text()));
  label12_->setText(ToQString(example.base_label));
  label20_->setText(ToQString(example.minimum_label));
  label10_->setText(ToQString(example.unit_label));
  label3_->setText(ToQString(example.text));
}

// ---- Rate chart page ---------------------------------------------------

void TShipping::ComboBox6Change() {
  const int index = IndexIn(combo_box6_->currentIndex(), 3);
  grid_->setHorizontalHeaderItem(0, new QTableWidgetItem(QString::fromLatin1(kComparisonWords[index])));
}

void TShipping::GridClick() {
  // The zero row is removed by no one: it holds the base rate.
  const int row = grid_->currentRow();
  button12_->setEnabled(row >= 1 && row != ZeroRowIndex(GridRows()));
  button7_->setEnabled(false);
}

void TShipping::GridDoubleClick(int row) {
  if (row == 0) {
    edit9_->setFocus();
    edit9_->selectAll();
  } else if (row > 0) {
    rate_mode_ = RateWindowMode::kModify;
    rate_window_->Open(row);
  }
  button7_->setEnabled(false);
}

void TShipping::AddRateClick() {
  rate_mode_ = RateWindowMode::kAdd;
  rate_window_->Open(-1);
}

void TShipping::RemoveRateClick() {
  const int row = grid_->currentRow();
  ChartRows rows = GridRows();
  if (row < 1 || row >= static_cast<int>(rows.size()) || row == ZeroRowIndex(rows)) return;
  const std::string word = kComparisonWords[IndexIn(combo_box6_->currentIndex(), 3)];
  if (Prompts().Message({"Confirmation",
                         "Remove " + word + " (" + rows[row].break_point + " = $" + rows[row].charge + ")?",
                         PromptButtons::kYesNo, PromptIcon::kQuestion, this}) != PromptAnswer::kYes) {
    return;
  }
  rows[row] = {};
  int selected = -1;
  SetGridRows(SortChartRows(rows, "", selected));
  const int now = std::min(row, grid_->rowCount() - 1);
  grid_->selectRow(now);
  if (now <= 0) button12_->setEnabled(false);
}

// ---- Chart list --------------------------------------------------------

void TShipping::AddChartClick() {
  if (static_cast<std::size_t>(list_box3_->count()) >= kMaxCharts) {
    Prompts().Message({"Warning",
                       "You can offer at most " + std::to_string(kMaxCharts) +
                           " rate charts. Remove one before you add another.",
                       PromptButtons::kOk, PromptIcon::kWarning, this});
    return;
  }
  const std::string name = Prompts().Input(
      {"Enter New User Selectable Shipping Item...", "Enter the new user selectable shipping item", "", this});
  if (name.empty()) return;
  list_box3_->addItem(ToQString(name));
  charts_.names.push_back(name);
  charts_.charts.resize(charts_.names.size());
  list_box3_->setCurrentRow(list_box3_->count() - 1);
  ChartListClick();
  WriteAccountValue("RateChartChoices", ListToText(ListEntries(list_box3_)));
}

void TShipping::ChartListClick() {
  const int selected = list_box3_->currentRow();
  button7_->setEnabled(selected >= 0);
  if (list_box3_->count() == 0) return;
  charts_.names = ListEntries(list_box3_);
  charts_.charts.resize(charts_.names.size());
  if (shown_chart_ < charts_.names.size()) {
    charts_.charts[shown_chart_] = charts_.names[shown_chart_] + ";" + ChartToText();
  }
  if (selected < 0) return;
  shown_chart_ = static_cast<std::size_t>(selected);
  TextToChart(charts_.charts[shown_chart_]);
  SetZeroBaseRateFromGrid();
}

void TShipping::RemoveChartClick() {
  const int selected = list_box3_->currentRow();
  if (selected < 0) return;
  const std::string name = FromQString(list_box3_->item(selected)->text());
  if (Prompts().Message({"Confirmation", "Remove Shipping Item (" + name + ")?", PromptButtons::kYesNo,
                         PromptIcon::kQuestion, this}) != PromptAnswer::kYes) {
    return;
  }
  button7_->setEnabled(false);
  charts_.names = ListEntries(list_box3_);
  charts_.charts.resize(charts_.names.size());
  RemoveChart(charts_, static_cast<std::size_t>(selected));
  shown_chart_ = 0;
  delete list_box3_->takeItem(selected);
  const std::string text = MultipleChartText(charts_);
  if (list_box3_->count() > 0) list_box3_->setCurrentRow(0);
  TextToChart(charts_.charts.empty() ? std::string() : charts_.charts[0]);
  SetZeroBaseRateFromGrid();
  WriteAccountValues({{"MRateChartData", text}, {"RateChartChoices", ListToText(charts_.names)}});
}

void TShipping::RenameChart() {
  QListWidgetItem* item = list_box3_->currentItem();
  if (!item) return;
  const std::string name = FromQString(item->text());
  const std::string typed = Prompts().Input(
      {"Edit Rate Chart Name...", "Enter the new name for rate chart " + name, name, this});
  if (!typed.empty()) item->setText(ToQString(typed));
}

// ---- Discount page -----------------------------------------------------

void TShipping::DiscountEnabledClick() {
  for (QWidget* w : discount_controls_) w->setEnabled(check_box3_->isChecked());
}

void TShipping::PercentClick() {
  if (!radio_button4_->isChecked()) return;
  radio_button5_->setChecked(false);
  label27_->setText(QStringLiteral("%"));
}

void TShipping::FlatClick() {
  if (!radio_button5_->isChecked()) return;
  radio_button4_->setChecked(false);
  label27_->setText(ToQString(CurrencySign()));
}

void TShipping::MinimumEnabledClick() {
  for (QWidget* w : minimum_controls_) w->setEnabled(check_box4_->isChecked());
}

void TShipping::MinimumComparisonChange() {
  switch (combo_box5_->currentIndex()) {
    case 1: label22_->setText(QStringLiteral("Required Minimum Order Weight:")); break;
    case 2: label22_->setText(QStringLiteral("Required Minimum Order Quantity:")); break;
    default: label22_->setText(ToQString("Required Minimum Order Total: " + CurrencySign())); break;
  }
}

void TShipping::MemoKeyUp() {
  bool changed = false;
  const std::string clean = WithoutQuotesAndDashes(FromQString(memo1_->toPlainText()), changed);
  if (!changed) return;
  memo1_->setPlainText(ToQString(clean));
  memo1_->moveCursor(QTextCursor::End);
  Prompts().Message({"Quillcart", kNoQuotesOrDashesMessage, PromptButtons::kOk, PromptIcon::kNone, this});
}

// ---- Handling page -----------------------------------------------------

void TShipping::HandlingKindClick(bool insurance) {
  ChargeHalf& half = halves_[insurance ? 1 : 0];
  const std::string sign = CurrencySign();
  const int kind = std::max(0, half.kinds->checkedId());
  if (kind == 0) {
    half.first_label->setText(ToQString((insurance ? "Insurance Charge: " : "Handling Charge: ") + sign));
  } else {
    static const char* const rates[] = {"", "Rate per Dollar: ", "Rate per Unit: ", "Rate per Pound: "};
    half.first_label->setText(ToQString("Base Charge: " + sign));
    half.rate_label->setText(ToQString(rates[kind] + sign));
    half.minimum_label->setText(ToQString("Minimum Charge: " + sign));
  }
  for (QWidget* w : std::initializer_list<QWidget*>{half.rate, half.minimum, half.rate_label, half.minimum_label}) {
    w->setEnabled(kind != 0);
  }
}

void TShipping::HandlingEnabledClick(bool insurance) {
  HandlingKindClick(insurance);
  ChargeHalf& half = halves_[insurance ? 1 : 0];
  const bool on = half.enabled->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{half.kind_box, half.first_label, half.caption_label, half.base,
                                                    half.caption}) {
    w->setEnabled(on);
  }
  if (!on) {
    for (QWidget* w : std::initializer_list<QWidget*>{half.rate_label, half.minimum_label, half.rate, half.minimum}) {
      w->setEnabled(false);
    }
  }
}

// ---- OK ----------------------------------------------------------------

void TShipping::Button2Click() {
  // The amounts the command line refuses are refused here too, before
  // anything is saved.
  for (const ShippingValue& value : ShippingValues()) {
    if (!value.range.Limited() || !value.flag) continue;
    QWidget* control = findChild<QWidget*>(QString::fromLatin1(value.control));
    std::string text;
    if (auto* field = qobject_cast<QLineEdit*>(control)) text = FromQString(field->text());
    else if (auto* list = qobject_cast<QListWidget*>(control))
      for (int i = 0; i < list->count(); ++i) text += FromQString(list->item(i)->text()) + "\r\n";
    const std::string problem = ShippingRangeProblem(value, text);
    if (problem.empty()) continue;
    Prompts().Message({"Warning", std::string(value.help) + ": " + problem, PromptButtons::kOk,
                       PromptIcon::kWarning, this});
    if (control) control->setFocus();
    return;
  }
  SaveSettings();
  if (UploadShippingSettings(this, post_timeout_, post_attempts_) == ShippingUploadOutcome::kDone) accept();
}

}  // namespace quillcart
