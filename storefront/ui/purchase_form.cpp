/*
 * Builds and runs the Edit Purchase Button dialog: a help panel on the left, five tab pages of
 * boxes, checks and two ListGrids, and OK and Cancel. Fill loads a PurchaseButton into the widgets
 * through FormValuesFromButton with filling_ set, so the change handlers stay quiet, then runs the
 * enable rules. Values reads the widgets back into PurchaseFormValues. ReadBack first stores both
 * grids' open boxes, then hands the values to ReadBackFormValues. OK accepts only when
 * CheckPurchaseForm finds no problem; otherwise it shows the problem's page and focuses the named
 * control.
 */
#include "storefront/ui/purchase_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "services/library_state.h"
#include "services/prompts.h"
#include "services/store.h"
#include "services/ui/help_panel.h"
#include "services/ui/help_tracker.h"
#include "services/ui/key_filter.h"
#include "services/ui/placed_widgets.h"
#include "services/ui/qt_text.h"
#include "storefront/picture_path.h"
#include "storefront/purchase_fields.h"
#include "storefront/ui/button_pictures.h"
#include "storefront/ui/list_grid.h"

namespace quillcart {
namespace {

// Indices of the relative_ choice, in the order its items are added.
constexpr int kRelativeToPage = 0;
constexpr int kFromTheWeb = 1;

// Alternating description and pattern fields separated by '|', handed to the picture chooser as
// they stand.
const char* const kPictureFilter =
    "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|"
    "GIF Image File (*.gif)|*.gif|All Files (*.*)|*.*";

// Sets the object name that OnOk and Find look widgets up by; a help number of 0 sets none.
template <typename Widget>
Widget* Named(Widget* widget, const char* name, int help_number = 0) {
  widget->setObjectName(QString::fromLatin1(name));
  if (help_number != 0) SetHelpNumber(widget, help_number);
  return widget;
}

// A box's length, as the command line takes the same field.
int BoxLength(const char* field) { return static_cast<int>(PurchaseField(field).max_length); }

// A max_length of 0 or less keeps QLineEdit's own limit, and a null rule installs no key filter;
// the price box uses both.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int help, QRect geometry, int max_length, KeyRule rule) {
  auto* edit = Named(new QLineEdit(parent), name, help);
  edit->setGeometry(geometry);
  if (max_length > 0) edit->setMaxLength(max_length);
  if (rule) KeyFilter::Install(edit, rule);
  return edit;
}

// Serves check boxes and radio buttons alike; adjustSize makes the button as wide as its text.
template <typename Button>
Button* MakeCheck(QWidget* parent, const char* name, const char* text, int help, int x, int y) {
  auto* button = Named(new Button(QString::fromLatin1(text), parent), name, help);
  button->move(x, y);
  button->adjustSize();
  return button;
}

// The enum value doubles as the tab index, so PurchasePage must follow the tab order built in the
// constructor.
int PageIndex(PurchasePage page) { return static_cast<int>(page); }

// The error shown beside a price or lock box whose text is not a number.
QLabel* MakeNumberError(QWidget* parent, const char* name, int x, int y) {
  // Hidden until ShowNumberErrors finds text that is not a number.
  QLabel* label = MakeLabel(parent, name, QString::fromLatin1("Not a number"), {x, y, 0, 0});
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(palette);
  label->hide();
  return label;
}

bool IsNumberText(const QLineEdit* box) {
  const std::string text = FromQString(box->text());
  // An empty box, or one of only spaces and tabs, counts as a number and shows no error; any other
  // text must be readable by MoneyNumber.
  return text.find_first_not_of(" \t") == std::string::npos || MoneyNumber(text).has_value();
}

}  // namespace

// The OK button is made before the pages because the options and quantity discount pages hand it
// to their grids.
TPurchaseForm::TPurchaseForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TPurchaseForm"));
  setWindowTitle(QStringLiteral("Edit Purchase Button"));
  setFixedSize(592, 367);
  // Removes the title bar's context help button.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // The small dialog font of the page editors, so the five page tabs fit.
  QFont small = font();
  small.setPointSize(8);
  setFont(small);

  help_panel_ = new HelpPanel(this, QStringLiteral("Click For More Help..."), "/web/support/ver5/purchase.asp", true);
  help_panel_->setGeometry(4, 8, 137, 351);
  help_panel_->picture()->setGeometry(8, 8, 121, 94);
  help_panel_->helpLabel()->setGeometry(10, 109, 120, 177);
  help_panel_->linkLabel()->setGeometry(4, 288, 129, 18);

  auto* right = Named(new QFrame(this), "Panel2");
  right->setGeometry(145, 8, 440, 297);
  pages_ = Named(new QTabWidget(right), "PageControl1");
  pages_->setGeometry(0, 0, 440, 297);
  // A narrow face for the tabs when the desktop has one; the five titles
  // are wider than the page control otherwise.
  QFont tab_font = font();
  tab_font.setStretch(QFont::SemiCondensed);
  tab_font.setStyleName(QStringLiteral("Condensed"));
  pages_->tabBar()->setFont(tab_font);
  const char* titles[] = {"Details", "Options (Sizes etc.)", "Quantity Options", "Quantity Discount", "Personalize"};
  QWidget* page[5];
  for (int i = 0; i < 5; ++i) {
    // Each page is made without a parent; addTab gives it to the tab widget.
    page[i] = new QWidget;
    page[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
    pages_->addTab(page[i], QString::fromLatin1(titles[i]));
  }

  label8_ = MakeLabel(this, "Label8", QString(), {150, 312, 260, 0});
  label9_ = MakeLabel(this, "Label9", QString(), {150, 332, 260, 0});
  for (QLabel* label : {label8_, label9_}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
  }
  cancel_ = Named(new QPushButton(QStringLiteral("Cancel"), this), "Button2", 12);
  cancel_->setGeometry(416, 328, 75, 25);
  ok_ = Named(new QPushButton(QStringLiteral("OK"), this), "Button1", 13);
  ok_->setGeometry(504, 329, 75, 25);
  ok_->setDefault(true);

  // Each Build step stores its widgets in members that Fill, Values and the rules use later.
  BuildDetails(page[0]);
  BuildOptions(page[1]);
  BuildQuantityOptions(page[2]);
  BuildQuantityDiscount(page[3]);
  BuildPersonalize(page[4]);

  connect(ok_, &QPushButton::clicked, this, &TPurchaseForm::OnOk);
  connect(cancel_, &QPushButton::clicked, this, &TPurchaseForm::reject);
  connect(pages_, &QTabWidget::currentChanged, this, &TPurchaseForm::OnPageChanged);

  // The destructor clears the owner only if it is still this dialog.
  SetMessageOwnerWindow(this);
  // The merchant name and serial number are read once, when the dialog is built.
  const MerchantAccount account = CurrentAccount();
  label8_->setText(QStringLiteral("Merchant Name: ") + ToQString(account.name));
  label9_->setText(QStringLiteral("Serial Number: ") + ToQString(account.number));
  AttachHelp(this, help_panel_->helpLabel());
  // The choice is preset, not chosen: the image rule waits for Fill.
  filling_ = true;
  // With filling_ set, this index change does not run ImageRule.
  relative_->setCurrentIndex(kFromTheWeb);
  filling_ = false;
}

TPurchaseForm::~TPurchaseForm() {
  DetachHelp();
  if (MessageOwnerWindow() == this) SetMessageOwnerWindow(nullptr);
}

void TPurchaseForm::BuildDetails(QWidget* p) {
  MakeLabel(p, "Label3", QString::fromLatin1("Product Identifier (SKU):"), {10, 14, 0, 0});
  sku_ = MakeEdit(p, "ESku", 1, QRect(170, 10, 250, 22), BoxLength("sku"), NoQuotesKey);
  MakeLabel(p, "Label4", QString::fromLatin1("Product Price: $"), {10, 42, 0, 0});
  price_ = MakeEdit(p, "CPrice", 2, QRect(170, 38, 100, 22), 0, nullptr);
  // Lets eventFilter tidy the price when the box loses the focus.
  price_->installEventFilter(this);
  price_error_ = MakeNumberError(p, "CPriceError", 276, 42);
  // Each change of the text rechecks both number boxes.
  connect(price_, &QLineEdit::textChanged, this, &TPurchaseForm::ShowNumberErrors);
  MakeLabel(p, "Label5", QString::fromLatin1("Line Description:"), {10, 70, 0, 0});
  description_ = MakeEdit(p, "EDescription", 3, QRect(170, 66, 250, 22), BoxLength("description"), NoDoubleQuoteKey);
  MakeLabel(p, "Label6", QString::fromLatin1("Shipping Weight:"), {10, 98, 0, 0});
  weight_ = MakeEdit(p, "EWeight", 4, QRect(170, 94, 100, 22), BoxLength("weight"), NumberBoxKey);

  free_shipping_ = MakeCheck<QCheckBox>(p, "CBFreeShipping", "Free Shipping", 5, 10, 126);
  non_tax_ = MakeCheck<QCheckBox>(p, "CBNonTax", "Non Taxable", 6, 140, 126);
  cart_jump_ = MakeCheck<QCheckBox>(p, "CBShopCartJump", "Don't Jump To Shopping Cart", 7, 10, 150);

  form_button_ = MakeCheck<QRadioButton>(p, "RadioButton1", "Purchase Button is a Form Button", 8, 10, 178);
  image_button_ = MakeCheck<QRadioButton>(p, "RadioButton2", "Purchase Button is an Image", 9, 10, 200);
  // A new dialog starts as a form button.
  form_button_->setChecked(true);
  relative_ = Named(new QComboBox(p), "Relative", 10);
  relative_->addItems({QStringLiteral("Load image relative to this page"), QStringLiteral("Load image from the web")});
  relative_->setGeometry(240, 186, 180, 24);

  image_path_ = MakeEdit(p, "EImagePath", 11, QRect(10, 228, 380, 22), BoxLength("image"), NoQuotesKey);
  browse_ = MakePictureButton(p, "SBBrowsePath", ButtonPicture::kBrowse, 0, QStringLiteral("Browse"));
  browse_->setGeometry(394, 226, 26, 26);
  // Browse starts disabled; ImageRule enables it.
  browse_->setEnabled(false);
  label7_ = MakeLabel(p, "Label7", QString::fromLatin1("Purchase Button Caption"), {10, 252, 380, 0});
  // A hidden box holding the page folder; the image rule and the chooser read it as the page
  // folder box.
  current_dir_ = Named(new QLineEdit(p), "CurrentDir");
  current_dir_->hide();

  // clicked fires only on a user's click, so Fill's setChecked does not run the rule.
  connect(form_button_, &QRadioButton::clicked, this, &TPurchaseForm::ImageRule);
  // Only a change to the image choice empties the path: clicking it again
  // when it is already chosen keeps what was typed.
  connect(image_button_, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked && !filling_) OnRadioButton2();
  });
  // Index changes made while filling_ is set are ignored; Fill runs the rule once at its end.
  connect(relative_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) ImageRule();
  });
  connect(browse_, &QToolButton::clicked, this, &TPurchaseForm::OnBrowse);
}

void TPurchaseForm::BuildOptions(QWidget* p) {
  p->installEventFilter(this);  // a click beside the controls focuses OK
  enable_options_ = MakeCheck<QCheckBox>(p, "CBEnableMOptions", "Enable Multiple Options (ex. size)", 15, 10, 10);
  label2_ = MakeLabel(p, "Label2", QString::fromLatin1("Option Style:"), {226, 12, 0, 0});
  option_style_ = Named(new QComboBox(p), "COMBOOptionStyle", 16);
  option_style_->addItems({QStringLiteral("Drop Down Lists"), QStringLiteral("Radio Buttons")});
  option_style_->setGeometry(300, 8, 126, 24);
  add_option_ = MakePictureButton(p, "SBAddOption", ButtonPicture::kAddGroup, 30, QStringLiteral("Add Group"));
  add_item_ = MakePictureButton(p, "SBAddItem", ButtonPicture::kAddItem, 31, QStringLiteral("Add Choice"));
  remove_option_ = MakePictureButton(p, "SBRemoveOption", ButtonPicture::kRemove, 32, QStringLiteral("Remove"));
  add_option_->setGeometry(10, 38, 26, 26);
  add_item_->setGeometry(38, 38, 26, 26);
  remove_option_->setGeometry(66, 38, 26, 26);
  // Starts with a single "<>" row until Fill gives it the button's rows.
  options_grid_ = Named(new ListGrid(GridKind::kOptions, GridList{"<>"}, p), "gDraw", 17);
  options_grid_->setGeometry(10, 68, 306, 192);
  // Lets the grid hand the focus to OK.
  options_grid_->SetOkButton(ok_);

  // The rules run on user clicks; Fill calls them directly after loading.
  connect(enable_options_, &QCheckBox::clicked, this, &TPurchaseForm::OptionsEnabledRule);
  connect(add_option_, &QToolButton::clicked, options_grid_, &ListGrid::AddGroup);
  connect(add_item_, &QToolButton::clicked, options_grid_, &ListGrid::AddChoice);
  connect(remove_option_, &QToolButton::clicked, options_grid_, &ListGrid::RemoveOptionRow);
}

void TPurchaseForm::BuildQuantityOptions(QWidget* p) {
  disallow_fraction_ = MakeCheck<QCheckBox>(p, "CBDisallowFracQuantity", "Disallow Fractional Quantity", 18, 10, 14);
  quantity_lock_ = MakeCheck<QCheckBox>(p, "CBQLock", "Enable Quantity Lock", 19, 10, 44);
  // The fixed quantity label and box start disabled; QuantityLockRule enables them together with
  // the lock.
  label1_ = MakeLabel(p, "Label1", QString::fromLatin1("Enter Fixed Quantity:"), {30, 72, 0, 0});
  label1_->setEnabled(false);
  fixed_quantity_ = MakeEdit(p, "EFixedQuantity", 22, QRect(170, 68, 80, 22), BoxLength("quantity-lock"), LockBoxKey);
  lock_error_ = MakeNumberError(p, "EFixedQuantityError", 256, 72);
  connect(fixed_quantity_, &QLineEdit::textChanged, this, &TPurchaseForm::ShowNumberErrors);
  fixed_quantity_->setEnabled(false);
  price_min_ = MakeCheck<QCheckBox>(p, "CBPriceMin", "No Quantity or Price Minimums", 20, 10, 104);
  quantity_input_ =
      MakeCheck<QCheckBox>(p, "CBQInput", "Include Quantity Input Box With Purchase Button", 21, 10, 134);
  connect(quantity_lock_, &QCheckBox::clicked, this, &TPurchaseForm::QuantityLockRule);
}

void TPurchaseForm::BuildQuantityDiscount(QWidget* p) {
  enable_discount_ = MakeCheck<QCheckBox>(p, "CBEnableQDiscount", "Enable Product Quantity Discount", 23, 10, 10);
  add_quantity_ = MakePictureButton(p, "SBAddQuantity", ButtonPicture::kAddItem, 34, QStringLiteral("Add"));
  remove_quantity_ = MakePictureButton(p, "SBRemoveQuantity", ButtonPicture::kRemove, 33, QStringLiteral("Remove"));
  add_quantity_->setGeometry(10, 38, 26, 26);
  remove_quantity_->setGeometry(38, 38, 26, 26);
  // Starts with a single "~" row until Fill gives it the button's rows.
  quantity_grid_ = Named(new ListGrid(GridKind::kQuantity, GridList{"~"}, p), "gQty", 24);
  quantity_grid_->setGeometry(10, 68, 382, 192);
  quantity_grid_->SetOkButton(ok_);

  connect(enable_discount_, &QCheckBox::clicked, this, &TPurchaseForm::QuantityDiscountRule);
  connect(add_quantity_, &QToolButton::clicked, quantity_grid_, &ListGrid::AddQuantityRow);
  connect(remove_quantity_, &QToolButton::clicked, quantity_grid_, &ListGrid::RemoveQuantityRow);
}

void TPurchaseForm::BuildPersonalize(QWidget* p) {
  personal_message_ = MakeCheck<QCheckBox>(p, "CBPersonalMessage", "Enable Personal Message", 25, 10, 10);
  label11_ = MakeLabel(p, "Label11", QString::fromLatin1("Caption:"), {30, 40, 0, 0});
  message_caption_ = MakeEdit(p, "EPersonalMessage", 26, QRect(170, 36, 250, 22), BoxLength("message"), NoDoubleQuoteKey);
  label12_ = MakeLabel(p, "Label12", QString::fromLatin1("Width in Characters:"), {30, 68, 0, 0});
  message_width_ = MakeEdit(p, "EPersonalWidth", 27, QRect(170, 64, 40, 22), BoxLength("message-cols"), DigitBoxKey);
  label13_ = MakeLabel(p, "Label13", QString::fromLatin1("Number of Lines:"), {30, 96, 0, 0});
  message_height_ = MakeEdit(p, "EPersonalHeight", 28, QRect(170, 92, 40, 22), BoxLength("message-rows"), DigitBoxKey);
  continue_off_ =
      MakeCheck<QRadioButton>(p, "rbContinueShopOff", "Use Default Continue Shopping Link", 35, 10, 134);
  continue_on_ = MakeCheck<QRadioButton>(p, "rbContinueShopOn", "Use URL Continue Shopping Link", 36, 10, 158);
  continue_off_->setChecked(true);
  label14_ = MakeLabel(p, "Label14", QString::fromLatin1("Continue Shopping Link URL:"), {30, 188, 0, 0});
  // The URL box and its label start disabled, matching the default link choice.
  label14_->setEnabled(false);
  continue_url_ = MakeEdit(p, "EContinueShopping", 29, QRect(30, 208, 390, 22), BoxLength("continue"), NoDoubleQuoteKey);
  continue_url_->setEnabled(false);

  connect(personal_message_, &QCheckBox::clicked, this, &TPurchaseForm::PersonalMessageRule);
  // The focus moves to the URL box only while the dialog is shown.
  connect(continue_off_, &QRadioButton::clicked, this, [this] { ContinueRule(isVisible()); });
  connect(continue_on_, &QRadioButton::clicked, this, [this] { ContinueRule(isVisible()); });
}

// Returns null when no line edit carries that object name.
QLineEdit* TPurchaseForm::Find(const char* name) const {
  return findChild<QLineEdit*>(QString::fromLatin1(name));
}

void TPurchaseForm::Fill(const PurchaseButton& button) {
  // Keeps the handlers from running ImageRule or emptying the image path while the widgets are
  // set.
  filling_ = true;
  PurchaseFormValues v = FormValuesFromButton(button);
  page_folder_ = v.page_folder;
  current_dir_->setText(ToQString(v.page_folder));
  SetWholeText(sku_, ToQString(v.sku));
  SetWholeText(description_, ToQString(v.description));
  price_->setText(ToQString(v.price));
  SetWholeText(weight_, ToQString(v.weight));
  // For an image button the choice is set before the radio button is checked, and Browse is
  // enabled only for a picture relative to the page.
  if (v.image_button) {
    relative_->setCurrentIndex(v.from_web ? kFromTheWeb : kRelativeToPage);
    browse_->setEnabled(!v.from_web);
    image_button_->setChecked(true);
    relative_->setEnabled(true);
  } else {
    browse_->setEnabled(false);
    relative_->setCurrentIndex(kFromTheWeb);
    relative_->setEnabled(false);
    form_button_->setChecked(true);
  }
  SetWholeText(image_path_, ToQString(v.image_path));
  image_path_->setCursorPosition(0);
  non_tax_->setChecked(v.non_taxable);
  free_shipping_->setChecked(v.free_shipping);
  cart_jump_->setChecked(v.no_cart_jump);
  quantity_input_->setChecked(v.quantity_input);
  quantity_lock_->setChecked(v.quantity_lock);
  // The fixed quantity is written only when the lock is on; otherwise the box keeps its current
  // text.
  if (v.quantity_lock) SetWholeText(fixed_quantity_, ToQString(v.fixed_quantity));
  price_min_->setChecked(v.no_minimums);
  disallow_fraction_->setChecked(v.whole_quantities);
  option_style_->setCurrentIndex(v.radio_options ? 1 : 0);
  personal_message_->setChecked(v.personal_message);
  SetWholeText(message_caption_, ToQString(v.message_caption));
  SetWholeText(message_width_, ToQString(v.message_width));
  SetWholeText(message_height_, ToQString(v.message_height));
  if (v.continue_on) {
    SetWholeText(continue_url_, ToQString(v.continue_url));
    continue_on_->setChecked(true);
  } else {
    continue_off_->setChecked(true);
  }
  // false because loading must not move the focus; with the default link this also empties the URL
  // box.
  ContinueRule(false);
  enable_discount_->setChecked(v.quantity_discount);
  // The grids are redrawn when the enable rules below refresh them.
  quantity_grid_->SetRows(v.quantity_rows);
  options_grid_->SetRows(v.option_rows);
  enable_options_->setChecked(v.options_enabled);
  // Cleared before the rules, so their effects take place.
  filling_ = false;

  OptionsEnabledRule();
  PersonalMessageRule();
  QuantityDiscountRule();
  QuantityLockRule();
  // Runs last, so a form button with an empty path gets the default caption.
  ImageRule();
  // The tab's change handler fires only when the index changes, so FocusSku is also called
  // directly.
  pages_->setCurrentIndex(PageIndex(PurchasePage::kDetails));
  FocusSku();
}

void TPurchaseForm::FocusSku() {
  // As a box reached with the keyboard: typing replaces the identifier.
  sku_->setFocus();
  sku_->selectAll();
}

PurchaseFormValues TPurchaseForm::Values() {
  // Reads the widgets only and does not store the grids' open boxes; ReadBack does that first.
  PurchaseFormValues v;
  v.page_folder = FromQString(current_dir_->text());
  v.sku = FromQString(sku_->text());
  v.price = FromQString(price_->text());
  v.description = FromQString(description_->text());
  v.weight = FromQString(weight_->text());
  v.free_shipping = free_shipping_->isChecked();
  v.non_taxable = non_tax_->isChecked();
  v.no_cart_jump = cart_jump_->isChecked();
  // Anything other than the form button counts as an image button.
  v.image_button = !form_button_->isChecked();
  v.from_web = relative_->currentIndex() == kFromTheWeb;
  v.image_path = FromQString(image_path_->text());
  v.options_enabled = enable_options_->isChecked();
  v.radio_options = option_style_->currentIndex() == 1;
  v.option_rows = options_grid_->rows();
  v.whole_quantities = disallow_fraction_->isChecked();
  v.quantity_lock = quantity_lock_->isChecked();
  // Read whether or not the lock is on.
  v.fixed_quantity = FromQString(fixed_quantity_->text());
  v.no_minimums = price_min_->isChecked();
  v.quantity_input = quantity_input_->isChecked();
  v.quantity_discount = enable_discount_->isChecked();
  v.quantity_rows = quantity_grid_->rows();
  v.personal_message = personal_message_->isChecked();
  v.message_caption = FromQString(message_caption_->text());
  v.message_width = FromQString(message_width_->text());
  v.message_height = FromQString(message_height_->text());
  v.continue_on = continue_on_->isChecked();
  v.continue_url = FromQString(continue_url_->text());
  return v;
}

void TPurchaseForm::ReadBack(PurchaseButton& button) {
  options_grid_->StorePendingEdit();
  quantity_grid_->StorePendingEdit();
  PurchaseFormValues v = Values();
  // A non-empty error is shown under the title "Testing".
  std::string error = ReadBackFormValues(v, button);
  if (!error.empty()) ShowMessage("Testing", error);
}

void TPurchaseForm::ImageRule() {
  // Both branches apply the same picture control rule; only the caption label and the default text
  // differ.
  if (image_button_->isChecked()) {
    ApplyPictureControls(image_button_, relative_, browse_, current_dir_);
    label7_->setText(QStringLiteral("Path to a Graphic for the Purchase Button"));
  } else {
    ApplyPictureControls(image_button_, relative_, browse_, current_dir_);
    label7_->setText(QStringLiteral("Purchase Button Caption"));
    // An empty path box on a form button gets kDefaultPurchaseCaption.
    if (image_path_->text().isEmpty()) image_path_->setText(QString::fromLatin1(kDefaultPurchaseCaption));
  }
}

void TPurchaseForm::OnRadioButton2() {
  // Any text typed for the form button is dropped when the image choice is made.
  image_path_->clear();
  ImageRule();
}

void TPurchaseForm::ContinueRule(bool may_move_focus) {
  if (continue_off_->isChecked()) {
    // The default link keeps no URL: the box is emptied as well as disabled.
    continue_url_->clear();
    continue_url_->setEnabled(false);
    label14_->setEnabled(false);
  } else {
    continue_url_->setEnabled(true);
    label14_->setEnabled(true);
    if (may_move_focus) continue_url_->setFocus();
  }
}

void TPurchaseForm::OptionsEnabledRule() {
  bool on = enable_options_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{label2_, option_style_, add_option_, add_item_, remove_option_})
    w->setEnabled(on);
  // The grid follows its buttons; enabling it opens row 1's label box when there are rows.
  options_grid_->SetGridEnabled(on);
}

void TPurchaseForm::QuantityDiscountRule() {
  bool on = enable_discount_->isChecked();
  add_quantity_->setEnabled(on);
  remove_quantity_->setEnabled(on);
  quantity_grid_->SetGridEnabled(on);
}

void TPurchaseForm::ShowNumberErrors() {
  price_error_->setVisible(!IsNumberText(price_));
  // The lock error shows only while the lock box is enabled, so a disabled box with bad text shows
  // none.
  lock_error_->setVisible(fixed_quantity_->isEnabled() && !IsNumberText(fixed_quantity_));
}

void TPurchaseForm::QuantityLockRule() {
  label1_->setEnabled(quantity_lock_->isChecked());
  fixed_quantity_->setEnabled(quantity_lock_->isChecked());
  // Rechecks the errors, so the lock error hides when the box becomes disabled.
  ShowNumberErrors();
}

void TPurchaseForm::PersonalMessageRule() {
  bool on = personal_message_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{label11_, label12_, label13_, message_caption_, message_width_,
                                                    message_height_})
    w->setEnabled(on);
}

void TPurchaseForm::OnOk() {
  PurchaseFormProblem problem = CheckPurchaseForm(Values());
  if (problem.message.empty()) {
    accept();
    return;
  }
  ShowMessage("Warning", problem.message);
  pages_->setCurrentIndex(PageIndex(problem.page));
  // A problem in the options grid opens the box of its cell. Otherwise the control named by
  // problem.focus is looked up anywhere under the dialog and focused; an unknown name focuses
  // nothing.
  if (problem.focus == "gDraw" && problem.grid_row > 0) {
    options_grid_->FocusCell(problem.grid_row, problem.grid_column);
  } else if (QWidget* box = findChild<QWidget*>(QString::fromLatin1(problem.focus.c_str()))) {
    box->setFocus();
  }
}

// The chooser is owned by this dialog and starts from the hidden page folder box.
void TPurchaseForm::OnBrowse() { BrowseForPicture(this, kPictureFilter, current_dir_, image_path_); }

void TPurchaseForm::OnPageChanged(int index) {
  // Returning to Details focuses the identifier with its text selected.
  if (index == PageIndex(PurchasePage::kDetails)) FocusSku();
}

void TPurchaseForm::changeEvent(QEvent* event) {
  // Tidies the price each time the dialog becomes the active window.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormatPriceBox(price_);
  QDialog::changeEvent(event);
}

bool TPurchaseForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == price_ && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
    FormatPriceBox(price_);
  } else if (watched == pages_->widget(PageIndex(PurchasePage::kOptions)) &&
             event->type() == QEvent::MouseButtonPress) {
    // Takes the focus off any focused grid box, whose FocusOut then stores its text.
    ok_->setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quillcart
