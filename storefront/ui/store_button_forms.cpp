/*
 * Edits one store button, which is either a form button showing a caption or an image loaded from
 * a path; the two subclasses differ only in the StoreButtonTexts they pass. The constructor lays
 * out every control from the texts' width and height. Fill loads the model and then calls Refresh
 * once, and caption() and image() read the result back. While filling_ is set, the image-choice
 * and combo handlers do nothing, so values set by code neither empty the path nor run Refresh
 * early. Each dialog registers itself as the message owner when built and clears that only if it
 * is still the owner.
 */
#include "storefront/ui/store_button_forms.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>


#include "services/library_state.h"
#include "services/prompts.h"
#include "services/ui/help_panel.h"
#include "services/ui/key_filter.h"
#include "services/ui/qt_text.h"
#include "storefront/picture_path.h"
#include "storefront/purchase_writer.h"
#include "storefront/store_button.h"
#include "storefront/ui/button_pictures.h"

namespace quillcart {
namespace {

// Indices into relative_, in the order the constructor adds its two items.
constexpr int kRelativeToPage = 0;
constexpr int kFromTheWeb = 1;

// Description and pattern pairs separated by '|', handed to BrowseForPicture.
const char* const kPictureFilter =
    "All (*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.png;*.wmf)|*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.png;*.wmf|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|"
    "GIF Image File (*.gif)|*.gif|All Files (*.*)|*.*";

// Width 426 and height 192 fix this dialog's size, and every control position below is derived
// from them.
const StoreButtonTexts kGetOrdersTexts{"TGetOrdersForm",
                                       "View Orders Button",
                                       426,
                                       192,
                                       "Get Orders Button is a Form Button",
                                       "Get Orders Button is an Image",
                                       "View Orders Button Caption",
                                       "Path to Graphic for Get Orders Button",
                                       kGetOrderDefaultCaption,
                                       "/web/support/ver5/vieworders.asp"};

const StoreButtonTexts kShopTexts{"TShopForm",
                                  "View Shopping Cart Button",
                                  423,
                                  196,
                                  "View Shop Cart Button is a Form Button",
                                  "View Shop Cart Button is an Image",
                                  "View Shop Cart Button Caption",
                                  "Path to Graphic for Shop Cart Button",
                                  kViewShopDefaultCaption,
                                  "/web/support/ver5/viewshopcart.asp"};

}  // namespace

StoreButtonForm::StoreButtonForm(QWidget* parent, const StoreButtonTexts& texts) : QDialog(parent), texts_(texts) {
  setObjectName(QString::fromLatin1(texts.class_name));
  setWindowTitle(QString::fromLatin1(texts.title));
  // With kGetOrdersTexts the right frame is 426 - 130 = 296 wide, and OK sits at x = 426 - 86 =
  // 340.
  setFixedSize(texts.width, texts.height);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  QFont small = font();
  small.setPointSize(8);
  setFont(small);

  // The help panel fills the left column: 192 - 12 = 180 high for the orders dialog, with its link
  // label 38 above the bottom edge.
  help_panel_ = new HelpPanel(this, QStringLiteral("Click For Help..."), texts.help_page, false, "button_panel.jpg");
  help_panel_->setGeometry(6, 6, 112, texts.height - 12);
  help_panel_->picture()->setGeometry(4, 4, 104, texts.height - 48);
  help_panel_->linkLabel()->setGeometry(2, texts.height - 38, 108, 18);

  auto* right = new QFrame(this);
  right->setObjectName(QStringLiteral("Panel2"));
  right->setFrameShape(QFrame::StyledPanel);
  right->setGeometry(124, 6, texts.width - 130, texts.height - 48);

  form_button_ = new QRadioButton(QString::fromLatin1(texts.form_choice), right);
  form_button_->setObjectName(QStringLiteral("RadioButton1"));
  form_button_->move(10, 8);
  form_button_->adjustSize();
  form_button_->setChecked(true);
  image_button_ = new QRadioButton(QString::fromLatin1(texts.image_choice), right);
  image_button_->setObjectName(QStringLiteral("RadioButton2"));
  image_button_->move(10, 30);
  image_button_->adjustSize();

  relative_ = new QComboBox(right);
  relative_->setObjectName(QStringLiteral("Relative"));
  relative_->addItems({QStringLiteral("Load image relative to this page"), QStringLiteral("Load image from the web")});
  relative_->setGeometry(10, 56, 230, 24);

  image_path_ = new QLineEdit(right);
  image_path_->setObjectName(QStringLiteral("EImagePath"));
  image_path_->setMaxLength(255);
  // The edit's width leaves room for the browse button: at width 426 the edit runs from x 10 to
  // 254, and browse starts at 426 - 168 = 258.
  image_path_->setGeometry(10, 88, texts.width - 130 - 52, 22);
  // Only typed double quotes are blocked, so OnOk still checks, because Fill can put a caption
  // containing one into this edit.
  KeyFilter::Install(image_path_, NoDoubleQuoteKey);
  browse_ = MakePictureButton(right, "SBBrowsePath", ButtonPicture::kBrowse, 0, QStringLiteral("Browse"));
  browse_->setGeometry(texts.width - 130 - 38, 86, 26, 26);
  // Browse stays off until ApplyPictureControls or Fill decides that a page-relative image is
  // chosen.
  browse_->setEnabled(false);
  label7_ = new QLabel(QString::fromLatin1(texts.caption_label), right);
  label7_->setObjectName(QStringLiteral("Label7"));
  label7_->setGeometry(10, 114, texts.width - 150, 18);
  current_dir_ = new QLineEdit(right);
  current_dir_->setObjectName(QStringLiteral("CurrentDir"));
  // Never shown; it holds the page folder that ApplyPictureControls and BrowseForPicture read.
  current_dir_->hide();

  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("Button2"));
  cancel_->setGeometry(texts.width - 170, texts.height - 34, 75, 25);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("Button1"));
  ok_->setGeometry(texts.width - 86, texts.height - 34, 75, 25);
  ok_->setDefault(true);
  // OK starts disabled; the textChanged handler below turns it on whenever the path is not empty.
  ok_->setEnabled(false);

  connect(image_path_, &QLineEdit::textChanged, this, [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
  // Choosing the form button runs Refresh, which puts the default caption back if the path was
  // emptied.
  connect(form_button_, &QRadioButton::clicked, this, &StoreButtonForm::Refresh);
  // Only a change to the image choice empties the path: clicking it again
  // when it is already chosen keeps what was typed.
  connect(image_button_, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked && !filling_) OnRadioButton2();
  });
  connect(relative_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) Refresh();
  });
  connect(browse_, &QToolButton::clicked, this, &StoreButtonForm::OnBrowse);
  connect(ok_, &QPushButton::clicked, this, &StoreButtonForm::OnOk);
  connect(cancel_, &QPushButton::clicked, this, &StoreButtonForm::reject);

  // The choice is preset, not chosen: the image rule waits for Fill.
  filling_ = true;
  // The combo's change signal still fires here, but filling_ stops it from calling Refresh.
  relative_->setCurrentIndex(kFromTheWeb);
  filling_ = false;
  SetMessageOwnerWindow(this);
}

StoreButtonForm::~StoreButtonForm() {
  // A dialog created later may have taken over as owner, so the owner is cleared only while it is
  // still this one.
  if (MessageOwnerWindow() == this) SetMessageOwnerWindow(nullptr);
}

// filling_ keeps the image toggle from clearing the path and the combo from calling Refresh while
// the model's values go in. The page folder is set first because the picture controls read
// current_dir_.
void StoreButtonForm::Fill(const std::string& caption, bool image, const std::string& page_location) {
  filling_ = true;
  current_dir_->setText(ToQString(PageFolder(page_location, false)));
  if (image) {
    image_button_->setChecked(true);
    // Whether the picture comes from the web is decided from the caption itself, and browsing is
    // allowed only for a page-relative picture.
    bool web = PictureFromWeb(caption);
    relative_->setCurrentIndex(web ? kFromTheWeb : kRelativeToPage);
    relative_->setEnabled(true);
    browse_->setEnabled(!web);
  } else {
    form_button_->setChecked(true);
    ApplyPictureControls(image_button_, relative_, browse_, current_dir_);
  }
  // An empty caption is replaced by the texts' default caption, so OK is enabled when the dialog
  // opens.
  SetWholeText(image_path_, ToQString(caption.empty() ? std::string(texts_.default_caption) : caption));
  // Shows the start of a long path rather than its end.
  image_path_->setCursorPosition(0);
  filling_ = false;
  // Called after filling_ is cleared, so Refresh runs exactly once, with the final state.
  Refresh();
}

std::string StoreButtonForm::caption() const { return FromQString(image_path_->text()); }

bool StoreButtonForm::image() const { return !form_button_->isChecked(); }

// Both branches set the picture controls the same way; they differ only in the label text and in
// whether an empty path gets the default caption.
void StoreButtonForm::Refresh() {
  if (image_button_->isChecked()) {
    ApplyPictureControls(image_button_, relative_, browse_, current_dir_);
    label7_->setText(QString::fromLatin1(texts_.graphic_label));
  } else {
    ApplyPictureControls(image_button_, relative_, browse_, current_dir_);
    if (image_path_->text().isEmpty()) image_path_->setText(QString::fromLatin1(texts_.default_caption));
    label7_->setText(QString::fromLatin1(texts_.caption_label));
  }
}

// Switching to the image choice discards the caption, and the cleared text disables OK until a
// path is entered.
void StoreButtonForm::OnRadioButton2() {
  image_path_->clear();
  Refresh();
}

// The path check runs first and the double-quote check runs only if it passes, so at most one
// warning is shown per click.
void StoreButtonForm::OnOk() {
  std::string problem = CheckWebImagePath(image(), relative_->currentIndex() == kFromTheWeb, caption());
  // A double quote would end the caption's attribute early (one read from
  // another editor's single-quoted value, say).
  if (problem.empty() && caption().find('"') != std::string::npos)
    problem = BreaksMarkupMessage("Caption or Picture");
  if (problem.empty()) {
    accept();
    return;
  }
  ShowMessage("Warning", problem);
  // Focus returns to the path so the user can correct it without closing the dialog.
  image_path_->setFocus();
}

void StoreButtonForm::OnBrowse() { BrowseForPicture(this, kPictureFilter, current_dir_, image_path_); }

// The two dialogs are the same form; only their texts, sizes and help pages differ.
TGetOrdersForm::TGetOrdersForm(QWidget* parent) : StoreButtonForm(parent, kGetOrdersTexts) {}

TShopForm::TShopForm(QWidget* parent) : StoreButtonForm(parent, kShopTexts) {}

}  // namespace quillcart
