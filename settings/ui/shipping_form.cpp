/*
 * Lets the merchant pick a shipping method and edit its settings in a fixed-size dialog whose six
 * pages sit in one stacked widget. Each method in the list selects a page, and the Handling and
 * Discount pages open from their own buttons. On the first show, every stored shipping value is
 * read in one call, the widgets are filled, and the rule handlers run to set labels, visibility
 * and enabled states. The rate chart grid, the chart name list and chart_slots_ share state:
 * shown_chart_ names the slot the grid currently shows. OK checks the flagged ranges, writes every
 * value, uploads them and closes only when the upload finishes.
 */
#include "settings/ui/shipping_form.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <algorithm>
#include <memory>

#include "services/endpoints.h"
#include "services/library_state.h"
#include "services/prompts.h"
#include "services/shell.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "services/ui/key_filter.h"
#include "services/ui/placed_widgets.h"
#include "services/ui/qt_text.h"
#include "settings/shipping_upload.h"

namespace quillcart {

namespace {

using S = ShippingSetting;

// The stack index is the enumerator's value, so the ShippingPage enumerators must follow the order
// in which BuildMethodArea adds the six pages.
int PageIndex(ShippingPage page) { return static_cast<int>(page); }

QLabel* Label(QWidget* parent, const char* name, const char* text, QRect where) {
  return MakeLabel(parent, name, ToQString(text), where);
}

QListWidget* MakeList(QWidget* parent, const char* name, QRect where) {
  return Placed(new QListWidget(parent), name, where);
}

// Entries keep their given order, so an entry's position is the index that Fill sets and Values
// reads back. The box is not editable, so the user cannot type a value outside the list.
QComboBox* MakeCombo(QWidget* parent, const char* name, const std::vector<const char*>& entries, QRect where) {
  auto* combo = Placed(new QComboBox(parent), name, where);
  for (const char* entry : entries) combo->addItem(ToQString(entry));
  combo->setEditable(false);
  return combo;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* text, QRect where) {
  return Placed(new QRadioButton(ToQString(text), parent), name, where);
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* text, QRect where) {
  return Placed(new QCheckBox(ToQString(text), parent), name, where);
}

// Reads every item's text from top to bottom; an empty list gives an empty vector.
std::vector<std::string> ListEntries(const QListWidget* list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(FromQString(list->item(i)->text()));
  return entries;
}

// Clears the list first, so filling it again replaces the entries instead of appending duplicates.
void SetListEntries(QListWidget* list, const std::vector<std::string>& entries) {
  list->clear();
  for (const std::string& entry : entries) list->addItem(ToQString(entry));
}

void SetEnabled(std::initializer_list<QWidget*> widgets, bool on) {
  for (QWidget* w : widgets) w->setEnabled(on);
}

void SetVisible(std::initializer_list<QWidget*> widgets, bool on) {
  for (QWidget* w : widgets) w->setVisible(on);
}

// The store's shipping values in one read, by role.
SettingReader StoredSettings() {
  // Names are gathered in the order of ShippingValues(), and the reader below indexes the result
  // by the setting's enumerator. Each ShippingSetting value must therefore equal its entry's
  // position in that table.
  std::vector<std::string> names;
  for (const ShippingValue& value : ShippingValues()) names.push_back(value.name);
  // Held in a shared_ptr so every copy of the returned reader uses the one result of the single
  // read.
  auto stored = std::make_shared<std::vector<std::string>>(ReadAccountValues(names));
  return [stored](ShippingSetting setting) {
    const auto i = static_cast<std::size_t>(setting);
    // A setting past the end of the values read gives an empty string instead of an out-of-range
    // access.
    return i < stored->size() ? (*stored)[i] : std::string();
  };
}

// Reads one value per call; MethodClick passes it when it rereads the stored charts.
std::string ReadSetting(ShippingSetting setting) { return ReadAccountValue(StoredName(setting)); }

}  // namespace

// ---- Building ----------------------------------------------------------

TShipping::TShipping(QWidget* parent) : QDialog(parent) {
  // Library message boxes are owned by this dialog while it lives. The destructor gives ownership
  // back only if it still points here.
  SetMessageOwnerWindow(this);
  setObjectName(QStringLiteral("Shipping"));
  setWindowTitle(QStringLiteral("Select Shipping"));
  // Fixed size, because every control is placed at an absolute pixel rectangle.
  setFixedSize(591, 379);
  // The layout is drawn for a small dialog font.
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  // Built before the rate window, whose callbacks use chart_comparison_ and the grid, which exist
  // only once the pages are built.
  BuildMethodArea();
  // The rate window reads the current comparison index through the first callback and changes the
  // grid only through ApplyBreakPointToGrid, which returns the outcome so the window can react to
  // a refusal.
  rate_window_ = new TRateWindow(
      this, [this] { return chart_comparison_->currentIndex(); },
      [this](const std::string& break_point, const std::string& charge) {
        return ApplyBreakPointToGrid(break_point, charge);
      });
}

TShipping::~TShipping() {
  if (MessageOwnerWindow() == this) SetMessageOwnerWindow(nullptr);
}

// Kept until OkClick hands both values to UploadShippingSettings.
void TShipping::SetPostLimits(int timeout_seconds, int attempts) {
  post_timeout_ = timeout_seconds;
  post_attempts_ = attempts;
}

void TShipping::BuildMethodArea() {
  methods_ = MakeList(this, "ListBox1", {8, 8, 190, 98});
  methods_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Row i is method number i; Method() returns the current row, and Fill selects by the stored
  // method number.
  for (int i = 0; i < kMethodCount; ++i) methods_->addItem(ToQString(MethodText(i).entry));
  // Programmatic selection in showEvent and Fill also emits this signal. loading_ stops
  // MethodClick, which rereads the stored charts, from running while values are being loaded.
  connect(methods_, &QListWidget::currentRowChanged, this, [this] {
    if (!loading_) MethodClick();
  });

  title_ = Label(this, "Title", "Ship By User Choice", {206, 4, 316, 24});
  QFont title_font = title_->font();
  title_font.setPixelSize(13);
  title_font.setBold(true);
  title_->setFont(title_font);
  description_ = Label(this, "Description", "", {206, 28, 377, 80});
  description_->setWordWrap(true);
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* help = MakeButton(this, "HelpButton", "Help", {528, 4, 55, 22});
  connect(help, &QPushButton::clicked, this, &TShipping::HelpClick);

  auto* group = Placed(new QGroupBox(QStringLiteral("Shipping Settings:"), this), "GroupBox1", {8, 110, 575, 228});
  pages_ = Placed(new QStackedWidget(group), "PageControl1", {8, 20, 559, 202});
  const char* page_names[] = {"UserChoice", "Calculation", "RateChart", "Discount", "UPS", "Handling"};
  // The order of this loop decides each page's index in the stack, which PageIndex relies on.
  QWidget* pages[6];
  for (int i = 0; i < 6; ++i) {
    pages[i] = new QWidget(pages_);
    pages[i]->setObjectName(QString::fromLatin1(page_names[i]));
    pages_->addWidget(pages[i]);
  }
  // These two pages are kept so eventFilter can recognise a press on their empty area.
  user_choice_page_ = pages[PageIndex(ShippingPage::kUserChoice)];
  calculation_page_ = pages[PageIndex(ShippingPage::kCalculation)];
  BuildUserChoicePage(user_choice_page_);
  BuildCalculationPage(calculation_page_);
  BuildRateChartPage(pages[PageIndex(ShippingPage::kRateChart)]);
  BuildDiscountPage(pages[PageIndex(ShippingPage::kDiscount)]);
  BuildUpsPage(pages[PageIndex(ShippingPage::kUps)]);
  BuildHandlingPage(pages[PageIndex(ShippingPage::kHandling)]);
  // The fields' lengths are those the values table gives the command line too.
  for (const ShippingValue& value : ShippingValues()) {
    // A max_length of 0 means no cap. Values whose control is not a QLineEdit under the pages,
    // such as the combo boxes or the memo, get no match from findChild and are skipped.
    if (value.max_length == 0) continue;
    if (auto* field = pages_->findChild<QLineEdit*>(QString::fromLatin1(value.control)))
      field->setMaxLength(static_cast<int>(value.max_length));
  }

  auto* handling = MakeButton(this, "HandlingButton", "Handling and Insurance...", {8, 346, 160, 25});
  // These buttons switch pages without changing the method list's selection.
  connect(handling, &QPushButton::clicked, this, [this] { ShowGlobalPage(ShippingPage::kHandling); });
  auto* discounts = MakeButton(this, "DiscountButton", "Discounts and Minimums...", {176, 346, 160, 25});
  connect(discounts, &QPushButton::clicked, this, [this] { ShowGlobalPage(ShippingPage::kDiscount); });
  auto* cancel = MakeButton(this, "Button1", "Cancel", {428, 346, 75, 25});
  // Cancel closes without writing anything.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  ok_ = MakeButton(this, "Button2", "OK", {508, 346, 75, 25});
  connect(ok_, &QPushButton::clicked, this, &TShipping::OkClick);
}

void TShipping::BuildUserChoicePage(QWidget* page) {
  user_choices_ = MakeList(page, "ListBox2", {8, 8, 380, 186});
  user_choices_->setToolTip(QStringLiteral(
      "List of user available shipping choices that will be inserted into your checkout form."));
  auto* add = MakeButton(page, "AddUserChoice", "Add User Choice Item...", {398, 8, 152, 25});
  remove_choice_ = MakeButton(page, "RemoveUserChoice", "Remove User Choice Item...", {398, 40, 152, 25});
  // Passing false marks this as the user choice list: its add button leaves the remove button as
  // it was.
  WireChoiceList(user_choices_, add, remove_choice_, false);
  // Lets eventFilter clear the list's selection when the page background is pressed.
  page->installEventFilter(this);
}

// The user choice list and the base rate list work alike.
void TShipping::WireChoiceList(QListWidget* list, QPushButton* add, QPushButton* remove, bool base_rates) {
  // Remove starts disabled and is enabled only while the list has a selection (see the
  // itemSelectionChanged connection).
  remove->setEnabled(false);
  connect(add, &QPushButton::clicked, this, [this, list, remove, base_rates] {
    // Only the base rate list disables its remove button before an add.
    if (base_rates) remove->setEnabled(false);
    AddChoice(list, base_rates);
  });
  connect(remove, &QPushButton::clicked, this, [this, list, remove] { RemoveChoice(list, remove); });
  connect(list, &QListWidget::itemSelectionChanged, this,
          [list, remove] { remove->setEnabled(!list->selectedItems().isEmpty()); });
  // A double-click edits the rate of the current entry and keeps its name.
  connect(list, &QListWidget::itemDoubleClicked, this,
          [this, list, remove, base_rates] { EditChoice(list, remove, base_rates); });
}

void TShipping::BuildCalculationPage(QWidget* page) {
  const char* names[] = {"RadioButton1", "RadioButton2", "RadioButton3"};
  const char* texts[] = {"By Weight", "By Quantity", "By Order Total"};
  for (int i = 0; i < 3; ++i) {
    // Button i is the compare_type that Fill checks and Values reads; each click redraws the
    // example.
    compare_[i] = MakeRadio(page, names[i], texts[i], {8, 6 + 22 * i, 120, 20});
    connect(compare_[i], &QRadioButton::clicked, this, &TShipping::ShowCalculationExample);
  }
  unit_rate_label_ = Label(page, "Label10", "Unit Rate", {132, 8, 120, 18});
  unit_rate_ = MakeEdit(page, "Edit4", {256, 6, 70, 21});
  unit_rate_->setToolTip(QStringLiteral("Enter the rate to charge"));
  base_rate_label_ = Label(page, "Label12", "Base Rate", {132, 34, 120, 18});
  base_rate_ = MakeEdit(page, "Edit8", {256, 32, 70, 21});
  minimum_charge_label_ = Label(page, "Label20", "Minimum Charge", {132, 60, 120, 18});
  minimum_charge_ = MakeEdit(page, "Edit13", {256, 58, 70, 21});
  minimum_charge_->setToolTip(QStringLiteral(
      "Enter the minimum shipping charge that will be applied if the calculations are not large enough"));
  message_label_ = Label(page, "MessageLabel", "Enter Shipping Message", {8, 90, 300, 18});
  shipping_message_ = MakeEdit(page, "Edit6", {8, 108, 318, 21});
  // The base rate list occupies the same area as the shipping message. ShowMethodPage shows one
  // set or the other, depending on whether the method uses a single rate.
  base_rates_label_ = Label(page, "BaseRateListLabel", "User Selectable Base Rate List", {8, 84, 300, 18});
  base_rates_ = MakeList(page, "ListBox4", {8, 102, 230, 92});
  add_base_rate_ = MakeButton(page, "AddBaseRate", "Add Base Rate Item...", {244, 102, 140, 25});
  remove_base_rate_ = MakeButton(page, "RemoveBaseRate", "Remove Base Rate Item...", {244, 134, 140, 25});
  WireChoiceList(base_rates_, add_base_rate_, remove_base_rate_, true);
  example_ = Label(page, "Label3", "Example:", {334, 4, 218, 192});
  example_->setWordWrap(true);
  example_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text, so characters typed into the rate fields are never read as markup.
  example_->setTextFormat(Qt::PlainText);
  example_->setStyleSheet(QStringLiteral("color: white; background: #1f3b4d; padding: 4px;"));
  for (QLineEdit* box : {unit_rate_, base_rate_, minimum_charge_}) {
    // Each key release in a rate field rebuilds the example and the labels.
    NumericField(box, [this] { ShowCalculationExample(); });
  }
  page->installEventFilter(this);
}

void TShipping::BuildRateChartPage(QWidget* page) {
  Label(page, nullptr, "Compare By:", {8, 8, 74, 18});
  chart_comparison_ = MakeCombo(page, "ComboBox6", {"Dollar", "Weight", "Quantity"}, {82, 6, 100, 22});
  // The index chosen here names the grid's first column and reaches the rate window through its
  // first callback.
  connect(chart_comparison_, &QComboBox::currentIndexChanged, this, &TShipping::ChartComparisonChange);
  zero_base_rate_label_ = Label(page, "Label16", "Zero Base Rate", {192, 8, 120, 18});
  zero_base_rate_ = MakeEdit(page, "Edit9", {314, 6, 64, 21});
  // Every key released in the zero base rate field rewrites the grid's zero row.
  NumericField(zero_base_rate_, [this] { ZeroBaseRateKeyUp(); });

  // The grid and its buttons take their places with the method (single or
  // multiple charts).
  chart_grid_ = new QTableWidget(0, 2, page);
  chart_grid_->setObjectName(QStringLiteral("StringGrid1"));
  chart_grid_->setHorizontalHeaderLabels({QStringLiteral("Dollar"), QStringLiteral("Rate ($)")});
  chart_grid_->verticalHeader()->hide();
  chart_grid_->setColumnWidth(0, 71);
  chart_grid_->setColumnWidth(1, 66);
  chart_grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  chart_grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells cannot be edited in place: rows change only through the rate window, the zero base rate
  // field and Remove.
  chart_grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  chart_grid_->verticalHeader()->setDefaultSectionSize(18);
  chart_grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  connect(chart_grid_, &QTableWidget::cellClicked, this, &TShipping::GridClick);
  connect(chart_grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { GridDoubleClick(row); });
  // Placed at the origin for now; ShowMethodPage moves both buttons under the grid.
  add_rate_ = MakeButton(page, "AddRate", "Add Rate...", {0, 0, 75, 25});
  connect(add_rate_, &QPushButton::clicked, this, &TShipping::AddRateClick);
  remove_rate_ = MakeButton(page, "Button12", "Remove...", {0, 0, 75, 25});
  // GridClick enables it for rows that CanRemoveChartRow accepts.
  remove_rate_->setEnabled(false);
  connect(remove_rate_, &QPushButton::clicked, this, &TShipping::RemoveRateClick);

  chart_picture_ = Placed(new QLabel(page), "Image1", {390, 32, 160, 160});
  chart_picture_->setFrameShape(QFrame::StyledPanel);
  chart_picture_->setWordWrap(true);
  chart_picture_->setAlignment(Qt::AlignCenter);
  chart_picture_->setText(QStringLiteral("Charges apply at and above each break point."));

  chart_names_label_ = Label(page, "ChartsLabel", "User Selectable Items:", {8, 32, 180, 18});
  chart_names_ = MakeList(page, "ListBox3", {8, 50, 180, 110});
  add_chart_ = MakeButton(page, "AddChart", "Add Item...", {8, 166, 86, 25});
  remove_chart_ = MakeButton(page, "Button7", "Remove...", {102, 166, 86, 25});
  remove_chart_->setEnabled(false);
  // Only user clicks switch charts. setCurrentRow does not emit itemClicked, so selecting a row in
  // code leaves the grid as it is.
  connect(chart_names_, &QListWidget::itemClicked, this, &TShipping::ChartListClick);
  connect(chart_names_, &QListWidget::itemDoubleClicked, this, &TShipping::RenameChart);
  connect(add_chart_, &QPushButton::clicked, this, &TShipping::AddChartClick);
  connect(remove_chart_, &QPushButton::clicked, this, &TShipping::RemoveChartClick);
}

void TShipping::BuildDiscountPage(QWidget* page) {
  discount_enabled_ = MakeCheck(page, "CheckBox3", "Enable Global Discount", {8, 4, 240, 20});
  connect(discount_enabled_, &QCheckBox::clicked, this, &TShipping::DiscountEnabledClick);
  percent_discount_ = MakeRadio(page, "RadioButton4", "% Discount", {8, 28, 100, 20});
  flat_discount_ = MakeRadio(page, "RadioButton5", "Flat Discount", {112, 28, 120, 20});
  // Percent is the default until Fill sets the stored choice.
  percent_discount_->setChecked(true);
  connect(percent_discount_, &QRadioButton::clicked, this, &TShipping::PercentClick);
  connect(flat_discount_, &QRadioButton::clicked, this, &TShipping::FlatClick);
  auto* if_label = Label(page, nullptr, "If the order ", {8, 58, 62, 18});
  discount_comparison_ = MakeCombo(page, "ComboBox7", {"total", "quantity", "weight"}, {70, 56, 84, 22});
  auto* exceeds = Label(page, nullptr, "exceeds", {158, 58, 46, 18});
  discount_threshold_ = MakeEdit(page, "Edit7", {206, 56, 60, 21});
  auto* by_label = Label(page, nullptr, "Discount the entire order by:", {8, 88, 160, 18});
  discount_rate_ = MakeEdit(page, "Edit14", {170, 86, 60, 21});
  discount_unit_ = Label(page, "Label27", "%", {234, 88, 30, 18});
  auto* caption_label = Label(page, nullptr, "Discount Caption Displayed in the Shopping Cart", {8, 116, 272, 18});
  discount_caption_ = MakeEdit(page, "Edit15", {8, 134, 258, 21});
  // Enabled and disabled together by DiscountEnabledClick; the check box itself is not in the
  // list, so it stays usable.
  discount_controls_ = {if_label,       exceeds,        by_label,           discount_unit_,
                        caption_label,  percent_discount_, flat_discount_, discount_threshold_,
                        discount_rate_, discount_caption_, discount_comparison_};
  // A null follow-up is allowed; eventFilter runs a follow-up only if one is set.
  NumericField(discount_threshold_, nullptr);
  // Each key release caps a percent discount through DiscountRateKeyUp.
  NumericField(discount_rate_, [this] { DiscountRateKeyUp(); });

  minimum_enabled_ = MakeCheck(page, "CheckBox4", "Enable Product Minimum Restrictions", {284, 4, 268, 20});
  connect(minimum_enabled_, &QCheckBox::clicked, this, &TShipping::MinimumEnabledClick);
  auto* by = Label(page, nullptr, "Minimum Calculation By:", {284, 30, 140, 18});
  minimum_comparison_ = MakeCombo(page, "ComboBox5", {"Dollar", "Weight", "Quantity"}, {430, 28, 110, 22});
  connect(minimum_comparison_, &QComboBox::currentIndexChanged, this, &TShipping::MinimumComparisonChange);
  minimum_amount_label_ = Label(page, "Label22", "Minimum:", {284, 58, 190, 18});
  minimum_amount_ = MakeEdit(page, "Edit3", {478, 56, 72, 21});
  NumericField(minimum_amount_, nullptr);
  auto* memo_label = Label(page, nullptr,
                           "Enter the message to display when your customer has not met the minimum requirements",
                           {284, 80, 268, 38});
  memo_label->setWordWrap(true);
  minimum_message_ = Placed(new QPlainTextEdit(page), "Memo1", {284, 120, 266, 76});
  minimum_message_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Key releases in the memo go to MemoKeyUp, which removes quotes and dashes.
  minimum_message_->installEventFilter(this);
  // Enabled together by MinimumEnabledClick; the check box that controls them is left out.
  minimum_controls_ = {by, minimum_amount_label_, memo_label, minimum_comparison_, minimum_amount_, minimum_message_};
}

void TShipping::BuildUpsPage(QWidget* page) {
  // Turns a brace list into the vector that MakeCombo takes.
  auto words = [](std::initializer_list<const char*> list) { return std::vector<const char*>(list); };
  Label(page, nullptr, "Origin Country", {8, 8, 120, 18});
  ups_origin_ = MakeCombo(page, "ComboBox2", words({"United States", "Puerto Rico"}), {128, 6, 140, 22});
  Label(page, nullptr, "Shipping Postal Code", {8, 36, 120, 18});
  ups_postal_code_ = MakeEdit(page, "Edit5", {128, 34, 60, 21});
  Label(page, nullptr, "Pickup Type", {8, 64, 120, 18});
  ups_pickup_ = MakeCombo(
      page, "ComboBox3",
      words({"Regular Daily Pickup", "On Call Air", "One Time Pickup", "Letter Center", "Customer Counter"}),
      {128, 62, 140, 22});
  Label(page, nullptr, "Package Container", {8, 92, 120, 18});
  ups_package_ = MakeCombo(page, "ComboBox4",
                           words({"Your Packaging", "UPS Letter Envelope", "UPS Tube", "UPS Express Box",
                                  "UPS Worldwide 25KG Box", "UPS Worldwide 10KG Box"}),
                           {128, 90, 140, 22});
  Label(page, nullptr, "Additional Cost:  $", {8, 120, 120, 18});
  ups_additional_cost_ = MakeEdit(page, "Edit12", {128, 118, 60, 21});
  ups_additional_cost_->setToolTip(
      QStringLiteral("Enter an additional cost for Quillcart to add to all shipping quotes."));
  NumericField(ups_additional_cost_, nullptr);
  Label(page, nullptr, "Fallback Price", {8, 148, 120, 18});
  fallback_price_ = MakeEdit(page, "FallPrice", {128, 146, 60, 21});
  // Only the character filter: this field is not registered through NumericField, so key releases
  // here run no follow-up.
  KeyFilter::Install(fallback_price_, NumericFieldKey);
  Label(page, nullptr, "Fallback Message", {8, 176, 120, 18});
  fallback_message_ = MakeEdit(page, "FallMessage", {128, 174, 140, 21});

  Label(page, nullptr, "Available Services", {270, 4, 200, 18});
  ups_services_ = MakeList(page, "CheckListBox1", {270, 22, 200, 174});
  ups_services_->setToolTip(
      QStringLiteral("Enable or disable the UPS services that your company offers to your customers."));
  // Fill and Values address items 0 to kUpsServiceCount-1 by index, so this name list has to
  // supply at least that many items.
  for (const char* name : UpsServiceNames()) {
    auto* item = new QListWidgetItem(ToQString(name), ups_services_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  auto* picture = Placed(new QLabel(QStringLiteral("UPS"), page), "Image2", {478, 22, 72, 72});
  picture->setFrameShape(QFrame::StyledPanel);
  picture->setAlignment(Qt::AlignCenter);
}

void TShipping::BuildHandlingPage(QWidget* page) {
  struct HalfNames {
    const char* enable_name;
    const char* enable;
    const char* group;
    const char* edits[4];
    const char* labels[3];
    const char* first;
    const char* caption;
  };
  static const HalfNames names[2] = {
      {"CheckBox2", "Enable Handling Calculation", "RadioGroup1", {"Edit1", "Edit11", "Edit2", "Edit10"},
       {"Label18", "Label29", "Label30"}, "Handling Charge:", "Handling Caption Displayed in the Shopping Cart"},
      {"CheckBox1", "Enable Insurance Calculation", "RadioGroup2", {"Edit16", "Edit17", "Edit18", "Edit19"},
       {"Label8", "Label31", "Label32"}, "Insurance Charge:", "Insurance Caption Displayed in the Shopping Cart"},
  };
  for (int h = 0; h < 2; ++h) {
    // The insurance half is the handling half shifted 284 pixels to the right.
    const int x = h * 284;
    ChargeHalf& half = charges_[h];
    const HalfNames& n = names[h];
    half.enabled = MakeCheck(page, n.enable_name, n.enable, {x + 8, 4, 260, 20});
    half.kind_box = Placed(new QGroupBox(QStringLiteral("Calculate By:"), page), n.group, {x + 8, 26, 104, 106});
    // Button ids 0 to 3 (Flat Rate, Total, Quantity, Weight) are the charge kind that Values
    // stores from checkedId and Fill checks.
    half.kinds = new QButtonGroup(half.kind_box);
    const char* kinds[] = {"Flat Rate", "Total", "Quantity", "Weight"};
    for (int k = 0; k < 4; ++k) {
      half.kinds->addButton(MakeRadio(half.kind_box, nullptr, kinds[k], {8, 20 + 21 * k, 92, 20}), k);
    }
    // Flat Rate is checked until Fill sets the stored kind.
    half.kinds->button(0)->setChecked(true);
    half.first_label = Label(page, n.labels[0], n.first, {x + 118, 34, 100, 18});
    half.rate_label = Label(page, n.labels[1], "Rate Charge:", {x + 118, 62, 100, 18});
    half.minimum_label = Label(page, n.labels[2], "Minimum Charge:", {x + 118, 90, 100, 18});
    half.base = MakeEdit(page, n.edits[0], {x + 218, 32, 54, 21});
    half.rate = MakeEdit(page, n.edits[1], {x + 218, 60, 54, 21});
    half.minimum = MakeEdit(page, n.edits[2], {x + 218, 88, 54, 21});
    half.caption_label = Label(page, nullptr, n.caption, {x + 8, 138, 268, 18});
    half.caption = MakeEdit(page, n.edits[3], {x + 8, 156, 264, 21});
    for (QLineEdit* box : {half.base, half.rate, half.minimum}) NumericField(box, nullptr);
    const bool insurance = h == 1;
    // Both the kind buttons and the enable box rerun ChargeRule for their own half only.
    connect(half.kinds, &QButtonGroup::idClicked, this, [this, insurance] { ChargeRule(insurance); });
    connect(half.enabled, &QCheckBox::clicked, this, [this, insurance] { ChargeRule(insurance); });
  }
}

// ---- Key handling ------------------------------------------------------

void TShipping::NumericField(QLineEdit* box, std::function<void()> after) {
  // The typed characters and pasted text pass the rule; the dialog sees each
  // key released for what follows it.
  KeyFilter::Install(box, NumericFieldKey);
  // The filter lets eventFilter see each key release in the box and run its follow-up.
  box->installEventFilter(this);
  // eventFilter walks these pairs in order and stops at the first match, so a box registered twice
  // would run only its first follow-up.
  numeric_fields_.emplace_back(box, std::move(after));
}

bool TShipping::eventFilter(QObject* watched, QEvent* event) {
  // Key releases are observed without being consumed: returning false lets the field handle the
  // key as usual.
  if (event->type() == QEvent::KeyRelease) {
    if (watched == minimum_message_) {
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
      user_choices_->clearSelection();
      user_choices_->setCurrentRow(-1, QItemSelectionModel::Clear);
    } else if (watched == calculation_page_) {
      base_rates_->clearSelection();
      base_rates_->setCurrentRow(-1, QItemSelectionModel::Clear);
      remove_base_rate_->setEnabled(false);
    }
  }
  // Any other event goes on to QDialog's handling.
  return QDialog::eventFilter(watched, event);
}

// ---- Opening, loading and saving ----------------------------------------

void TShipping::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent runs on every show, but settings are loaded only the first time.
  if (opened_) return;
  opened_ = true;
  // Selecting the first method under loading_ keeps MethodClick from running before the stored
  // values arrive.
  loading_ = true;
  methods_->setCurrentRow(0);
  loading_ = false;
  LoadSettings();
  ok_->setFocus();
  // Set after loading, so the zero base rate label and the charge column header follow the loaded
  // values.
  zero_base_rate_label_->setText(ToQString(ZeroBaseRateLabel()));
  chart_grid_->setHorizontalHeaderItem(1, new QTableWidgetItem(ToQString(ChargeColumnHeader())));
}

void TShipping::LoadSettings() {
  // All stored shipping values are read in one call and turned into form values before any widget
  // is set.
  Fill(ShippingFormValuesFromStore(StoredSettings()));
}

void TShipping::Fill(const ShippingFormValues& v) {
  // Suppresses MethodClick while the method row and the lists are set from code.
  loading_ = true;
  methods_->setCurrentRow(v.method);
  SetListEntries(user_choices_, v.user_choices);
  unit_rate_->setText(ToQString(v.unit_rate));
  base_rate_->setText(ToQString(v.base_rate));
  shipping_message_->setText(ToQString(v.shipping_message));
  minimum_charge_->setText(ToQString(v.minimum_charge));
  // Auto-exclusive radio buttons refuse to be unchecked in code. Switching that off lets all three
  // stay unchecked when compare_type is outside 0 to 2, for example -1.
  for (QRadioButton* radio : compare_) radio->setAutoExclusive(false);
  for (int i = 0; i < 3; ++i) compare_[i]->setChecked(i == v.compare_type);
  for (QRadioButton* radio : compare_) radio->setAutoExclusive(true);
  SetListEntries(base_rates_, v.base_rates);
  chart_comparison_->setCurrentIndex(v.chart_comparison);
  SetListEntries(chart_names_, v.charts.names);
  ups_origin_->setCurrentIndex(v.ups_origin);
  ups_pickup_->setCurrentIndex(v.ups_pickup);
  ups_package_->setCurrentIndex(v.ups_package);
  ups_postal_code_->setText(ToQString(v.ups_postal_code));
  ups_additional_cost_->setText(ToQString(v.ups_additional_cost));
  fallback_price_->setText(ToQString(v.fallback_price));
  fallback_message_->setText(ToQString(v.fallback_message));
  for (std::size_t i = 0; i < kUpsServiceCount; ++i) {
    ups_services_->item(static_cast<int>(i))->setCheckState(v.ups_services[i] ? Qt::Checked : Qt::Unchecked);
  }
  minimum_enabled_->setChecked(v.minimum_enabled);
  minimum_comparison_->setCurrentIndex(v.minimum_comparison);
  minimum_amount_->setText(ToQString(v.minimum_amount));
  minimum_message_->setPlainText(ToQString(v.minimum_message));
  discount_enabled_->setChecked(v.discount_enabled);
  (v.flat_discount ? flat_discount_ : percent_discount_)->setChecked(true);
  discount_comparison_->setCurrentIndex(v.discount_comparison);
  discount_threshold_->setText(ToQString(v.discount_threshold));
  discount_rate_->setText(ToQString(v.discount_rate));
  discount_caption_->setText(ToQString(v.discount_caption));
  for (int h = 0; h < 2; ++h) {
    const ChargeValues& c = h == 0 ? v.handling : v.insurance;
    ChargeHalf& half = charges_[h];
    half.enabled->setChecked(c.enabled);
    // A stored kind outside 0 to 3 has no button, so the kind already checked stays checked.
    if (QAbstractButton* kind = half.kinds->button(c.kind)) kind->setChecked(true);
    half.base->setText(ToQString(c.base));
    half.rate->setText(ToQString(c.rate));
    half.minimum->setText(ToQString(c.minimum));
    half.caption->setText(ToQString(c.caption));
  }
  // Cleared before the handlers below run, so they act on the loaded values.
  loading_ = false;

  // Programmatic setChecked emits no clicked signal, so the click handlers never saw the loaded
  // values. Running every rule here brings titles, visibility, labels and enabled states in line
  // with them.
  ShowMethodPage();
  ShowCharts(v);
  ShowCalculationExample();
  ChartComparisonChange();
  MinimumComparisonChange();
  MinimumEnabledClick();
  DiscountEnabledClick();
  if (percent_discount_->isChecked()) PercentClick();
  if (flat_discount_->isChecked()) FlatClick();
  for (bool insurance : {false, true}) ChargeRule(insurance);
}

ShippingFormValues TShipping::Values() const {
  ShippingFormValues v;
  v.method = Method();
  v.user_choices = ListEntries(user_choices_);
  v.unit_rate = FromQString(unit_rate_->text());
  v.base_rate = FromQString(base_rate_->text());
  v.shipping_message = FromQString(shipping_message_->text());
  v.minimum_charge = FromQString(minimum_charge_->text());
  // -1 when no comparison is checked; Fill then leaves all three unchecked.
  v.compare_type = -1;
  for (int i = 0; i < 3; ++i) {
    if (compare_[i]->isChecked()) v.compare_type = i;
  }
  v.base_rates = ListEntries(base_rates_);
  v.chart_comparison = chart_comparison_->currentIndex();
  v.zero_base_rate = FromQString(zero_base_rate_->text());
  v.chart = GridRows();
  v.charts.names = ListEntries(chart_names_);
  v.charts.charts = chart_slots_;
  // The slots are trimmed or padded to the number of chart names; padded slots are empty strings.
  v.charts.charts.resize(v.charts.names.size());
  v.shown_chart = shown_chart_;
  v.ups_origin = ups_origin_->currentIndex();
  v.ups_pickup = ups_pickup_->currentIndex();
  v.ups_package = ups_package_->currentIndex();
  v.ups_postal_code = FromQString(ups_postal_code_->text());
  v.ups_additional_cost = FromQString(ups_additional_cost_->text());
  v.fallback_price = FromQString(fallback_price_->text());
  v.fallback_message = FromQString(fallback_message_->text());
  for (std::size_t i = 0; i < kUpsServiceCount; ++i) {
    v.ups_services[i] = ups_services_->item(static_cast<int>(i))->checkState() == Qt::Checked;
  }
  v.minimum_enabled = minimum_enabled_->isChecked();
  v.minimum_comparison = minimum_comparison_->currentIndex();
  v.minimum_amount = FromQString(minimum_amount_->text());
  v.minimum_message = FromQString(minimum_message_->toPlainText());
  v.discount_enabled = discount_enabled_->isChecked();
  v.flat_discount = flat_discount_->isChecked();
  v.discount_comparison = discount_comparison_->currentIndex();
  v.discount_threshold = FromQString(discount_threshold_->text());
  v.discount_rate = FromQString(discount_rate_->text());
  v.discount_caption = FromQString(discount_caption_->text());
  for (int h = 0; h < 2; ++h) {
    const ChargeHalf& half = charges_[h];
    ChargeValues& c = h == 0 ? v.handling : v.insurance;
    c.enabled = half.enabled->isChecked();
    c.kind = half.kinds->checkedId();
    c.base = FromQString(half.base->text());
    c.rate = FromQString(half.rate->text());
    c.minimum = FromQString(half.minimum->text());
    c.caption = FromQString(half.caption->text());
  }
  return v;
}

void TShipping::SaveSettings() {
  // The chart in the grid goes back into its slot first.
  if (Method() == kMultipleRateChart) ChartListClick();
  // Writes every value built from the current widgets to the store in one call.
  WriteAccountValues(ShippingStoreValues(Values()));
}

// ---- Charts in the grid ------------------------------------------------

ChartRows TShipping::GridRows() const {
  ChartRows rows;
  for (int r = 0; r < chart_grid_->rowCount(); ++r) {
    auto cell = [this, r](int c) {
      QTableWidgetItem* item = chart_grid_->item(r, c);
      // A cell that was never given an item reads as an empty string.
      return item ? FromQString(item->text()) : std::string();
    };
    rows.push_back({cell(0), cell(1)});
  }
  return rows;
}

void TShipping::SetGridRows(const ChartRows& rows) {
  // Rows beyond kMaxChartRows are dropped. setRowCount also removes any old rows past the new
  // count.
  const std::size_t count = std::min(rows.size(), kMaxChartRows);
  chart_grid_->setRowCount(static_cast<int>(count));
  for (std::size_t r = 0; r < count; ++r) {
    chart_grid_->setItem(static_cast<int>(r), 0, new QTableWidgetItem(ToQString(rows[r].break_point)));
    chart_grid_->setItem(static_cast<int>(r), 1, new QTableWidgetItem(ToQString(rows[r].charge)));
  }
}

void TShipping::ShowCharts(const ShippingFormValues& v) {
  SetGridRows(v.chart);
  zero_base_rate_->setText(ToQString(v.zero_base_rate));
  chart_slots_ = v.charts.charts;
  shown_chart_ = v.shown_chart;
  if (v.method == kMultipleRateChart) {
    // Marks the shown chart's row only when names exist. setCurrentRow emits no itemClicked, so
    // ChartListClick does not run here.
    if (!v.charts.names.empty()) chart_names_->setCurrentRow(static_cast<int>(v.shown_chart));
    // Remove is enabled exactly when a chart row is current.
    remove_chart_->setEnabled(chart_names_->currentRow() >= 0);
  }
}

// ---- Methods and pages -------------------------------------------------

int TShipping::Method() const { return std::max(0, methods_->currentRow()); }

// Valid only because the stack indices follow the enumerator order (see PageIndex).
ShippingPage TShipping::ShownPage() const { return static_cast<ShippingPage>(pages_->currentIndex()); }

void TShipping::MethodClick() {
  ShowMethodPage();
  // Only methods whose page is the rate chart reread the stored charts.
  if (ShownPage() != ShippingPage::kRateChart) return;
  // Choosing a chart method rereads the stored charts.
  ShippingFormValues v = Values();
  LoadStoredCharts(v, v.charts.names, ReadSetting);
  ShowCharts(v);
}

void TShipping::ShowMethodPage() {
  const MethodView view = MethodViewOf(Method());
  title_->setText(ToQString(view.title));
  description_->setText(ToQString(view.description));
  pages_->setCurrentIndex(PageIndex(view.page));
  // A single-rate method shows the base rate, minimum, message and example; otherwise only the
  // base rate list and its buttons show.
  if (view.page == ShippingPage::kCalculation) {
    SetVisible({base_rate_, base_rate_label_, minimum_charge_, minimum_charge_label_, shipping_message_,
                message_label_, example_},
               view.single_rate);
    SetVisible({base_rates_, base_rates_label_, add_base_rate_, remove_base_rate_}, !view.single_rate);
  }
  if (view.page == ShippingPage::kRateChart) {
    // With one chart, the grid takes the hidden chart list's place at x 8. With several, it is
    // right-aligned to the picture: the picture spans 390 to 549, so x = 549 + 1 - 160 = 390.
    if (view.single_chart) {
      chart_grid_->setGeometry(chart_names_->x(), 32, 160, 130);
    } else {
      chart_grid_->setGeometry(chart_picture_->geometry().right() + 1 - 160, 32, 160, 130);
    }
    add_rate_->move(chart_grid_->x(), 166);
    // Remove is right-aligned under the grid. For a grid at 390, that is 390 + 159 + 1 - 75 = 475;
    // for a grid at 8, it is 93.
    remove_rate_->move(chart_grid_->geometry().right() + 1 - remove_rate_->width(), 166);
    chart_picture_->setVisible(view.single_chart);
    SetVisible({chart_names_, add_chart_, remove_chart_, chart_names_label_}, !view.single_chart);
  }
}

void TShipping::ShowGlobalPage(ShippingPage page) {
  pages_->setCurrentIndex(PageIndex(page));
  const PageTexts texts = GlobalPageTexts(page);
  title_->setText(QString::fromLatin1(texts.title));
  description_->setText(QString::fromLatin1(texts.description));
  // Reapplies the rules of the page being opened, since its controls may not yet reflect the
  // loaded check boxes.
  if (page == ShippingPage::kHandling) {
    for (bool insurance : {false, true}) ChargeRule(insurance);
  } else {
    DiscountEnabledClick();
    MinimumEnabledClick();
  }
}

void TShipping::HelpClick() {
  // Opens every page that HelpPagePaths gives for the current method and page.
  for (const std::string& path : HelpPagePaths(Method(), ShownPage())) OpenInBrowser(MakerPage(path));
}

// ---- Choice lists ------------------------------------------------------

void TShipping::AddChoice(QListWidget* list, bool base_rates) {
  const std::string name = Prompts().Input(
      {"Enter New Shipping Item...", "Enter the new shipping item", "", this});
  // An empty name ends the add before the rate is asked for.
  if (name.empty()) return;
  const std::string rate = base_rates
      ? Prompts().Input({"Enter New Base Shipping Rate...", "Enter the base rate as a decimal ($5.38 = 5.38)", "", this})
      : Prompts().Input({"Enter New Shipping Rate...", "Enter the shipping rate as a decimal ($5.38 = 5.38)", "", this});
  // The rate is normalised and joined to the name in the form SplitChoiceEntry reads back.
  list->addItem(ToQString(ChoiceEntry(name, NormaliseRate(rate))));
}

void TShipping::RemoveChoice(QListWidget* list, QPushButton* remove) {
  QListWidgetItem* item = list->currentItem();
  // A current item that is not also selected, for example after a press on the page background, is
  // not removed.
  if (!item || !item->isSelected()) return;
  const std::string entry = FromQString(item->text());
  if (Prompts().Message({"Confirmation", "Remove Shipping Item (" + entry + ")?", PromptButtons::kYesNo,
                         PromptIcon::kQuestion, this}) != PromptAnswer::kYes) {
    return;
  }
  // takeItem only unlinks the item, so it is deleted here.
  delete list->takeItem(list->row(item));
  list->clearSelection();
  remove->setEnabled(false);
}

void TShipping::EditChoice(QListWidget* list, QPushButton* remove, bool base_rates) {
  remove->setEnabled(false);
  QListWidgetItem* item = list->currentItem();
  if (!item) return;
  const std::string entry = FromQString(item->text());
  // The entry is split into its name and its rate, and the old rate is offered as the prompt's
  // starting text.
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
  // With no comparison checked, the labels and the example keep their current text.
  if (checked < 0) return;
  const CalculationExample example = MakeCalculationExample(
      checked, FromQString(unit_rate_->text()), FromQString(base_rate_->text()), FromQString(minimum_charge_->text()));
  base_rate_label_->setText(ToQString(example.base_label));
  minimum_charge_label_->setText(ToQString(example.minimum_label));
  unit_rate_label_->setText(ToQString(example.unit_label));
  example_->setText(ToQString(example.text));
}

// ---- Rate chart page ---------------------------------------------------

void TShipping::ChartComparisonChange() {
  chart_grid_->setHorizontalHeaderItem(
      0, new QTableWidgetItem(QString::fromLatin1(ComparisonWord(chart_comparison_->currentIndex()))));
}

void TShipping::ZeroBaseRateKeyUp() {
  // The zero row takes the field's text, wherever it stands in the grid.
  ChartRows rows = GridRows();
  // The presence of a zero row is noted before SetZeroBaseRate changes the rows.
  const bool had_zero = ZeroRowIndex(rows) >= 0;
  SetZeroBaseRate(rows, FromQString(zero_base_rate_->text()));
  const int zero = ZeroRowIndex(rows);
  // An existing zero row has only its charge cell rewritten, keeping the grid's order and
  // selection; otherwise the whole grid is rebuilt from the changed rows.
  if (had_zero) chart_grid_->item(zero, 1)->setText(ToQString(rows[zero].charge));
  else SetGridRows(rows);
}

void TShipping::GridClick() {
  // Whether a row may be removed is decided by CanRemoveChartRow on the current rows.
  remove_rate_->setEnabled(CanRemoveChartRow(GridRows(), chart_grid_->currentRow()));
  remove_chart_->setEnabled(false);
}

void TShipping::GridDoubleClick(int row) {
  // Row 0 is edited through the zero base rate field, not the rate window.
  if (row == 0) {
    zero_base_rate_->setFocus();
    zero_base_rate_->selectAll();
  } else if (row > 0) {
    const ChartRows rows = GridRows();
    // Any other row in range opens the rate window in modify mode with that row's values.
    if (row < static_cast<int>(rows.size())) rate_window_->Open(RateWindowMode::kModify, rows[row]);
  }
  remove_chart_->setEnabled(false);
}

void TShipping::AddRateClick() { rate_window_->Open(RateWindowMode::kAdd); }

BreakPointResult TShipping::ApplyBreakPointToGrid(const std::string& break_point, const std::string& charge) {
  ChartRows rows = GridRows();
  const BreakPointResult result = ApplyBreakPoint(rows, break_point, charge);
  // A refused break point leaves the grid as it is; the result still goes back to the rate window.
  if (result.refused) return result;
  SetGridRows(rows);
  // When the zero row changed, the zero base rate field follows the new charge.
  if (result.zero_changed) zero_base_rate_->setText(ToQString(charge));
  if (result.selected >= 0) chart_grid_->selectRow(result.selected);
  return result;
}

void TShipping::RemoveRateClick() {
  const int row = chart_grid_->currentRow();
  ChartRows rows = GridRows();
  if (!CanRemoveChartRow(rows, row)) return;
  if (Prompts().Message({"Confirmation", RemoveBreakPointQuestion(chart_comparison_->currentIndex(), rows[row]),
                         PromptButtons::kYesNo, PromptIcon::kQuestion, this}) != PromptAnswer::kYes) {
    return;
  }
  // The chosen row is blanked, and the rows are re-sorted through SortChartRows; the selection
  // index it reports is not used here.
  rows[row] = {};
  int selected = -1;
  SetGridRows(SortChartRows(rows, "", selected));
  // The selection stays at the same index, limited to the last row. For example, removing row 3 of
  // four rows leaves three if the blank is dropped, so min(3, 2) = 2 is selected.
  const int now = std::min(row, chart_grid_->rowCount() - 1);
  chart_grid_->selectRow(now);
  // Row 0 or an empty grid (index -1) leaves nothing to remove.
  if (now <= 0) remove_rate_->setEnabled(false);
}

// ---- Chart list --------------------------------------------------------

void TShipping::AddChartClick() {
  // Refuses a new chart once kMaxCharts names exist.
  if (static_cast<std::size_t>(chart_names_->count()) >= kMaxCharts) {
    Prompts().Message({"Warning",
                       "You can offer at most " + std::to_string(kMaxCharts) +
                           " rate charts. Remove one before you add another.",
                       PromptButtons::kOk, PromptIcon::kWarning, this});
    return;
  }
  const std::string name = Prompts().Input(
      {"Enter New User Selectable Shipping Item...", "Enter the new user selectable shipping item", "", this});
  if (name.empty()) return;
  chart_names_->addItem(ToQString(name));
  // Grows the slots to match the names; the new chart's slot starts empty.
  chart_slots_.resize(static_cast<std::size_t>(chart_names_->count()));
  chart_names_->setCurrentRow(chart_names_->count() - 1);
  // Saves the grid into the previously shown slot, then shows the new, empty chart.
  ChartListClick();
  // The chart names are written to the store immediately, without waiting for OK.
  WriteAccountValue(StoredName(S::kChartNames), ListToText(ListEntries(chart_names_)));
}

void TShipping::ChartListClick() {
  const int selected = chart_names_->currentRow();
  remove_chart_->setEnabled(selected >= 0);
  // With no charts there is nothing to save or show.
  if (chart_names_->count() == 0) return;
  const std::vector<std::string> names = ListEntries(chart_names_);
  chart_slots_.resize(names.size());
  // The grid is saved into the slot of the chart being left as "name;chart text" before
  // shown_chart_ changes. Reversing the order would write the old grid into the newly chosen slot.
  // An index past the end is skipped.
  if (shown_chart_ < names.size()) chart_slots_[shown_chart_] = names[shown_chart_] + ";" + ChartToText(GridRows());
  // With no row current, the grid is saved but not switched.
  if (selected < 0) return;
  shown_chart_ = static_cast<std::size_t>(selected);
  // The newly chosen slot's chart fills the grid, and the zero base rate field takes its zero
  // row's charge.
  const ChartRows rows = ShownChart(chart_slots_[shown_chart_]);
  SetGridRows(rows);
  zero_base_rate_->setText(ToQString(ZeroBaseRate(rows)));
}

void TShipping::RemoveChartClick() {
  const int selected = chart_names_->currentRow();
  if (selected < 0) return;
  const std::string name = FromQString(chart_names_->item(selected)->text());
  if (Prompts().Message({"Confirmation", "Remove Shipping Item (" + name + ")?", PromptButtons::kYesNo,
                         PromptIcon::kQuestion, this}) != PromptAnswer::kYes) {
    return;
  }
  remove_chart_->setEnabled(false);
  // The slots are matched to the names before RemoveChart updates both together.
  ChartSet charts{ListEntries(chart_names_), chart_slots_};
  charts.charts.resize(charts.names.size());
  RemoveChart(charts, static_cast<std::size_t>(selected));
  chart_slots_ = charts.charts;
  // After a removal the first chart becomes the shown one.
  shown_chart_ = 0;
  delete chart_names_->takeItem(selected);
  // The stored text is built from the updated set before the list widget changes.
  const std::string text = MultipleChartText(charts);
  if (chart_names_->count() > 0) chart_names_->setCurrentRow(0);
  // With no charts left, an empty chart is shown.
  const ChartRows rows = ShownChart(chart_slots_.empty() ? std::string() : chart_slots_[0]);
  SetGridRows(rows);
  zero_base_rate_->setText(ToQString(ZeroBaseRate(rows)));
  // Both the charts and their names are written to the store immediately.
  WriteAccountValues({{StoredName(S::kNamedCharts), text}, {StoredName(S::kChartNames), ListToText(charts.names)}});
}

void TShipping::RenameChart() {
  QListWidgetItem* item = chart_names_->currentItem();
  if (!item) return;
  const std::string name = FromQString(item->text());
  const std::string typed = Prompts().Input(
      {"Edit Rate Chart Name...", "Enter the new name for rate chart " + name, name, this});
  // An empty answer keeps the old name.
  if (!typed.empty()) item->setText(ToQString(typed));
}

// ---- Discount page -----------------------------------------------------

void TShipping::DiscountEnabledClick() {
  // Every discount control follows the enable box.
  for (QWidget* w : discount_controls_) w->setEnabled(discount_enabled_->isChecked());
}

void TShipping::PercentClick() {
  // Acts only when percent is checked: the flat button is unchecked by hand and the unit label
  // changes.
  if (!percent_discount_->isChecked()) return;
  flat_discount_->setChecked(false);
  discount_unit_->setText(ToQString(DiscountUnitLabel(false)));
}

void TShipping::FlatClick() {
  if (!flat_discount_->isChecked()) return;
  percent_discount_->setChecked(false);
  discount_unit_->setText(ToQString(DiscountUnitLabel(true)));
}

void TShipping::DiscountRateKeyUp() {
  // Only a percent discount is capped.
  if (!percent_discount_->isChecked()) return;
  const std::string typed = FromQString(discount_rate_->text());
  const std::string capped = CapPercentDiscount(typed);
  // The field is rewritten only when capping changed the text, so ordinary typing keeps its
  // cursor.
  if (capped != typed) discount_rate_->setText(ToQString(capped));
}

void TShipping::MinimumEnabledClick() {
  // Every minimum control follows the enable box.
  for (QWidget* w : minimum_controls_) w->setEnabled(minimum_enabled_->isChecked());
}

void TShipping::MinimumComparisonChange() {
  minimum_amount_label_->setText(ToQString(MinimumAmountLabel(minimum_comparison_->currentIndex())));
}

void TShipping::MemoKeyUp() {
  bool changed = false;
  const std::string clean = WithoutQuotesAndDashes(FromQString(minimum_message_->toPlainText()), changed);
  // Text without quotes or dashes is left untouched.
  if (!changed) return;
  minimum_message_->setPlainText(ToQString(clean));
  // Moves the cursor to the end, because setPlainText resets it to the start.
  minimum_message_->moveCursor(QTextCursor::End);
  Prompts().Message({"Quillcart", kNoQuotesOrDashesMessage, PromptButtons::kOk, PromptIcon::kNone, this});
}

// ---- Handling page -----------------------------------------------------

void TShipping::ChargeRule(bool insurance) {
  ChargeHalf& half = charges_[insurance ? 1 : 0];
  // With no kind checked, checkedId gives -1, which is treated as kind 0.
  const ChargeView view = ChargeViewOf(insurance, half.enabled->isChecked(), std::max(0, half.kinds->checkedId()));
  half.first_label->setText(ToQString(view.first_label));
  // An empty label in the view keeps the current text.
  if (!view.rate_label.empty()) half.rate_label->setText(ToQString(view.rate_label));
  if (!view.minimum_label.empty()) half.minimum_label->setText(ToQString(view.minimum_label));
  // The kind box, caption and first amount follow the view's enabled flag; the rate and minimum
  // fields follow rate_enabled separately.
  SetEnabled({half.kind_box, half.first_label, half.caption_label, half.base, half.caption}, view.enabled);
  SetEnabled({half.rate_label, half.minimum_label, half.rate, half.minimum}, view.rate_enabled);
}

// ---- OK ----------------------------------------------------------------

void TShipping::OkClick() {
  // The amounts the command line refuses are refused here too, before
  // anything is saved.
  for (const StoreValue& stored : ShippingStoreValues(Values())) {
    const ShippingValue* value = FindShippingValue(stored.name);
    // Only table entries with a flag are checked for range.
    if (!value || !value->flag) continue;
    const std::string problem = ShippingRangeProblem(*value, stored.text);
    if (problem.empty()) continue;
    // The first value out of range is reported with its help text, its control gets the focus, and
    // nothing is saved.
    Prompts().Message({"Warning", std::string(value->help) + ": " + problem, PromptButtons::kOk,
                       PromptIcon::kWarning, this});
    if (auto* control = findChild<QWidget*>(QString::fromLatin1(value->control))) control->setFocus();
    return;
  }
  // Values are written to the store before the upload.
  SaveSettings();
  // If the upload does not finish, the dialog stays open, though the values are already stored.
  if (UploadShippingSettings(this, post_timeout_, post_attempts_) != ShippingUploadOutcome::kDone) return;
  Prompts().Message({kShippingUploadedCaption, kShippingUploadedText, PromptButtons::kOk, PromptIcon::kNone, this});
  accept();
}

}  // namespace quillcart
