/*
 * Builds the Qt dialog in which the merchant chooses the checkout page's options and, on Ok, turns
 * them into the page text kept in page_. The constructor lays out fixed geometry, fills the two
 * tabs through BuildGeneral and BuildPayment, and wires the signals. Each showing resets the
 * required boxes and the real-time choice, and OnRealTimeChanged shows or hides the two electronic
 * check boxes. OnOk gathers Options() and passes them, with editor_, the current account and the
 * picture folder, to CheckoutPage. The dialog registers itself as the message owner window while
 * it lives.
 */
#include "checkout/ui/checkout_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "services/library_state.h"
#include "services/ui/help_panel.h"
#include "services/ui/help_tracker.h"
#include "services/ui/key_filter.h"
#include "services/ui/placed_widgets.h"
#include "services/ui/qt_text.h"

namespace quillcart {
namespace {

template <typename Widget>
Widget* Named(Widget* widget, const char* name, int help_number = 0) {
  // The object names are the dialog's control names; a help number of 0 means the widget gets
  // none.
  widget->setObjectName(QString::fromLatin1(name));
  if (help_number != 0) SetHelpNumber(widget, help_number);
  return widget;
}

QCheckBox* MakeBox(QWidget* parent, const CheckoutBox& box, int x, int y) {
  auto* check = Named(new QCheckBox(QString::fromLatin1(box.caption), parent), box.control, box.help_number);
  // Every box is 130 by 20; the column step of 140 in BuildGeneral leaves 10 pixels between
  // columns.
  check->setGeometry(x, y, 130, 20);
  return check;
}

// The checkout form's labels wrap within their places.
QLabel* WrappedLabel(QWidget* parent, const char* name, const char* text, QRect where) {
  QLabel* label = MakeLabel(parent, name, QString::fromLatin1(text), where);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TCheckoutForm::TCheckoutForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TCheckoutForm"));
  setWindowTitle(QStringLiteral("Insert Checkout Form"));
  setFixedSize(592, 367);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  SetHelpNumber(this, 1004);
  QFont small = font();
  small.setPointSize(8);
  setFont(small);

  help_panel_ = new HelpPanel(this, QStringLiteral("Click For More Help..."), "/web/support/ver5/checkout.asp", true);
  help_panel_->setGeometry(4, 8, 137, 351);
  help_panel_->picture()->setGeometry(8, 8, 121, 94);
  help_panel_->helpLabel()->setGeometry(10, 109, 120, 177);
  help_panel_->linkLabel()->setGeometry(4, 288, 129, 18);

  pages_ = Named(new QTabWidget(this), "PageControl1");
  pages_->setGeometry(145, 8, 440, 310);
  auto* general = Named(new QWidget, "TabSheet1");
  auto* payment = Named(new QWidget, "TabSheet2");
  pages_->addTab(general, QStringLiteral("General Options"));
  pages_->addTab(payment, QStringLiteral("Payment Options"));
  BuildGeneral(general);
  BuildPayment(payment);

  cancel_ = Named(new QPushButton(QStringLiteral("Cancel"), this), "Button2", 122);
  cancel_->setGeometry(416, 330, 75, 25);
  ok_ = Named(new QPushButton(QStringLiteral("Ok"), this), "Button1", 123);
  ok_->setGeometry(504, 330, 75, 25);
  ok_->setDefault(true);

  // Ok is enabled only while the caption is non-empty; OnOk repeats the check.
  connect(caption_, &QLineEdit::textChanged, this, [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
  connect(real_time_, &QComboBox::currentIndexChanged, this, &TCheckoutForm::OnRealTimeChanged);
  connect(ok_, &QPushButton::clicked, this, &TCheckoutForm::OnOk);
  connect(cancel_, &QPushButton::clicked, this, &TCheckoutForm::reject);

  // The destructor clears this registration again, but only while this dialog still holds it.
  SetMessageOwnerWindow(this);
  pages_->setCurrentIndex(0);
  AttachHelp(this, help_panel_->helpLabel());
}

TCheckoutForm::~TCheckoutForm() {
  // A window that took the ownership after this one keeps it.
  if (MessageOwnerWindow() == this) SetMessageOwnerWindow(nullptr);
  DetachHelp();
}

void TCheckoutForm::BuildGeneral(QWidget* p) {
  WrappedLabel(p, "Label2", "Confirm Order Button Caption:", QRect(10, 10, 300, 18));
  caption_ = Named(new QLineEdit(QString::fromLatin1(kDefaultConfirmCaption), p), "Edit1", 100);
  caption_->setGeometry(10, 30, 300, 22);
  caption_->setMaxLength(kConfirmCaptionMaxLength);
  // CheckoutPage writes the caption unescaped into the page, and this filter is installed on the
  // caption's keys.
  KeyFilter::Install(caption_, NoDoubleQuoteKey);
  international_ = Named(new QCheckBox(QStringLiteral("Allow International Shipments"), p), "CheckBox21", 101);
  international_->setGeometry(10, 62, 300, 20);
  WrappedLabel(p, "Label1", "Check the boxes for items that you want required on your Checkout Form:",
            QRect(10, 94, 410, 32));

  // Three columns: billing, shipping, payment; the electronic check box
  // closes the payment column.
  const int columns[kRequiredFieldCount] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
  // Each field takes the next free row of its column, e.g. kCardNumber (10) is the second in
  // column 2, so x = 10 + 280 = 290 and y = 132 + 24 = 156.
  int rows[3] = {0, 0, 0};
  for (int field = 0; field < kRequiredFieldCount; ++field) {
    int column = columns[field];
    required_[field] = MakeBox(p, kRequiredFieldBoxes[field], 10 + 140 * column, 132 + 24 * rows[column]++);
  }
  // It stays hidden until AuthorizeNet processing is chosen.
  required_[kElectronicCheckFields]->hide();
}

void TCheckoutForm::BuildPayment(QWidget* p) {
  WrappedLabel(p, "Label3", "Real Time Processing:", QRect(10, 14, 130, 18));
  real_time_ = Named(new QComboBox(p), "ComboBox1");
  real_time_->addItems({QStringLiteral("No Real Time Processing"), QStringLiteral("Oxmoor Real Time Processing"),
                        QStringLiteral("AuthorizeNet Processing")});
  real_time_->setGeometry(140, 10, 220, 24);
  WrappedLabel(p, "Label4", "Please select the payment types to include on the Checkout Form:", QRect(10, 48, 410, 32));
  for (int type = 0; type < kPaymentTypeCount; ++type) {
    payments_[type] = MakeBox(p, kPaymentTypeBoxes[type], 20, 86 + 24 * type);
    // All cards start checked and the electronic check unchecked, as in the CheckoutOptions
    // defaults.
    payments_[type]->setChecked(type != kElectronicCheck);
  }
  payments_[kElectronicCheck]->hide();
}

void TCheckoutForm::showEvent(QShowEvent* event) {
  // Fields 0 to 11 are checked again on each showing; the electronic check fields box is left to
  // OnRealTimeChanged, and the payment boxes keep their states.
  for (int field = 0; field < kElectronicCheckFields; ++field) required_[field]->setChecked(true);
  real_time_->setCurrentIndex(kNoRealTime);
  // setCurrentIndex signals only when the index changes, so the direct call hides and unchecks the
  // electronic boxes even when the combo already showed kNoRealTime.
  OnRealTimeChanged(kNoRealTime);
  QDialog::showEvent(event);
}

void TCheckoutForm::OnRealTimeChanged(int index) {
  // Only AuthorizeNet takes electronic checks; the choice changes nothing else.
  const bool electronic = index == kAuthorizeNet;
  for (QCheckBox* box : {payments_[kElectronicCheck], required_[kElectronicCheckFields]}) {
    // Unchecking on every change keeps a hidden box from carrying a check into Options, and a box
    // just shown starts unchecked.
    box->setChecked(false);
    box->setVisible(electronic);
  }
}

CheckoutOptions TCheckoutForm::Options() const {
  CheckoutOptions options;
  options.confirm_caption = FromQString(caption_->text());
  options.international = international_->isChecked();
  // Hidden boxes are read too; they are unchecked whenever hidden, so they give false.
  for (int field = 0; field < kRequiredFieldCount; ++field) options.required[field] = required_[field]->isChecked();
  for (int type = 0; type < kPaymentTypeCount; ++type) options.payments[type] = payments_[type]->isChecked();
  return options;
}

void TCheckoutForm::OnOk() {
  if (caption_->text().isEmpty()) return;
  // page_ keeps the result for the caller once the dialog is accepted.
  page_ = CheckoutPage(Options(), editor_, CurrentCheckoutAccount(), ShippingPictureFolder());
  accept();
}

}  // namespace quillcart
