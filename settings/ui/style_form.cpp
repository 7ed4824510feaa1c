/*
 * Shows a sample shopping cart whose parts take their colours from the account's shop colours, and
 * lets the user recolour them. Clicking a list entry or a preview cell selects an element, and
 * ShowElement loads its colours into the swatches. A colour button writes the chosen colour into
 * colors_ at the slot that element names for text, background, link or visited link; ApplyColours
 * then repaints the whole preview from colors_. OK stores the colour text for the account and, for
 * a numbered account, uploads it after the admin password.
 */
#include "settings/ui/style_form.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <string>

#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/prompts.h"
#include "services/shell.h"
#include "services/store.h"
#include "services/ui/qt_prompter.h"
#include "settings/admin_password.h"

namespace quillcart {
namespace {

// Dynamic property on every clickable preview widget, holding the element index that eventFilter
// selects on a mouse press.
constexpr const char* kEntryProperty = "styleEntry";
constexpr const char* kHelpPage = "/web/support/ver5/colors.asp";

// Columns of the preview's table: x and width.
constexpr int kColumnX[7] = {8, 20, 68, 134, 286, 340, 400};
// Headings use all seven columns; sample rows use columns 1 to 5, so row cell 0 (quantity) sits at
// x 20 with width 48. Summary captions span columns 3 and 4, x 134 and width 152 + 54 = 206, with
// amounts in column 5 at x 340.
constexpr int kColumnWidth[7] = {12, 48, 66, 152, 54, 60, 12};

const char* const kHeadings[7] = {"", "Quantity", "Item Number", "Description", "Price", "Extended", ""};
// Sample line items; column index kTitleColumn is the one drawn underlined in the link colour.
const char* const kRows[2][5] = {
    {"1", "RDS23A", "How to use Quillcart Book", "$19.95", "$19.95"},
    {"1", "GHI879", "Office 2000 Made Easy Book", "$29.95", "$29.95"},
};
// Summary lines in order; line n is preview element 3 + n, so the total is element 9.
const char* const kSummary[7][2] = {
    {"Sub Total:", "$49.90"}, {"Taxes:", "$0.00"},     {"Shipping:", "$15.25"}, {"Handling:", "$2.00"},
    {"Insurance:", "$0.00"},  {"Discount:", "-$5.00"}, {"Total:", "$62.15"},
};
constexpr int kTitleColumn = 2;  // the sample rows' linked titles

// Indexed by Swatch: text, background, link, visited link. Only the first two are shown for
// elements other than the main page.
const char* const kSwatchNames[4] = {"TextSwatch", "BackgroundSwatch", "LinkSwatch", "VisitedLinkSwatch"};
const char* const kButtonNames[4] = {"TextColorButton", "BackgroundColorButton", "LinkColorButton",
                                     "VisitedLinkColorButton"};
const char* const kButtonTexts[4] = {"Text Color...", "Background Color...", "Link Color...",
                                     "Visited Link Color..."};

// Text goes to WindowText and background to Window. With fill false the widget draws no background
// of its own, so its parent's filled background shows through.
void Paint(QWidget* widget, std::uint32_t text, std::uint32_t background, bool fill) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, ColorFromRef(text));
  palette.setColor(QPalette::Window, ColorFromRef(background));
  widget->setPalette(palette);
  widget->setAutoFillBackground(fill);
}

}  // namespace

// colors_ is loaded while the member list is being built, and any problem text is left in
// load_note_, which is shown as a warning at the end of construction.
TStyleForm::TStyleForm(QWidget* parent) : QDialog(parent), colors_(LoadShopColors(load_note_)) {
  setObjectName(QStringLiteral("TStyleForm"));
  setWindowTitle(QStringLiteral("Shopping Cart Configuration"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFixedSize(640, 420);

  BuildPreview();

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox1"));
  list_->setGeometry(436, 8, 196, 200);
  for (const StyleElement& element : StyleElements()) list_->addItem(QString::fromLatin1(element.caption));

  settings_ = new QGroupBox(QStringLiteral("Style Settings:"), this);
  settings_->setObjectName(QStringLiteral("StyleGroup"));
  settings_->setGeometry(436, 214, 196, 166);
  for (int i = 0; i < 4; ++i) {
    swatches_[i] = new QFrame(settings_);
    swatches_[i]->setObjectName(QString::fromLatin1(kSwatchNames[i]));
    swatches_[i]->setFrameShape(QFrame::Box);
    swatches_[i]->setGeometry(10, 26 + 34 * i, 24, 20);
    color_buttons_[i] = new QPushButton(QString::fromLatin1(kButtonTexts[i]), settings_);
    color_buttons_[i]->setObjectName(QString::fromLatin1(kButtonNames[i]));
    color_buttons_[i]->setGeometry(42, 24 + 34 * i, 144, 24);
    const Swatch swatch = static_cast<Swatch>(i);
    connect(color_buttons_[i], &QPushButton::clicked, this, [this, swatch] { OnColorButton(swatch); });
    // Paints each swatch with whatever swatch_colors_ already holds; ShowElement below sets the
    // real colours.
    SetSwatch(swatch, swatch_colors_[i]);
  }

  auto* restore = new QPushButton(QStringLiteral("Restore Defaults..."), this);
  restore->setObjectName(QStringLiteral("RestoreButton"));
  restore->setGeometry(8, 388, 130, 25);
  auto* help = new QPushButton(QStringLiteral("Help..."), this);
  help->setObjectName(QStringLiteral("HelpButton"));
  help->setGeometry(146, 388, 75, 25);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  cancel->setGeometry(476, 388, 75, 25);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setGeometry(557, 388, 75, 25);
  ok->setDefault(true);

  // Only row changes made by the user get here; ShowElement blocks this signal while it moves the
  // selection itself.
  connect(list_, &QListWidget::currentRowChanged, this, &TStyleForm::OnListClicked);
  connect(restore, &QPushButton::clicked, this, &TStyleForm::OnRestoreDefaults);
  connect(help, &QPushButton::clicked, this, [] { OpenInBrowser(MakerPage(kHelpPage)); });
  connect(cancel, &QPushButton::clicked, this, &TStyleForm::reject);
  connect(ok, &QPushButton::clicked, this, &TStyleForm::OnOk);

  ApplyColours();
  ShowElement(kMainPageElement);
  SetMessageOwnerWindow(this);
  // Messages are owned by this dialog from here on, so the load warning is shown over it.
  if (!load_note_.empty()) ShowMessage("Warning", load_note_);
}

TStyleForm::~TStyleForm() {
  // Clears the owner only if it is still this dialog, leaving alone any window that took ownership
  // later.
  if (MessageOwnerWindow() == this) SetMessageOwnerWindow(nullptr);
}

// Every cell gets an element index and this dialog as event filter, so a click on it selects that
// element.
QLabel* TStyleForm::PreviewCell(const QString& name, const QString& text, int element, const QRect& where) {
  auto* cell = new QLabel(text, preview_);
  cell->setObjectName(name);
  cell->setGeometry(where);
  cell->setProperty(kEntryProperty, element);
  cell->installEventFilter(this);
  return cell;
}

void TStyleForm::BuildPreview() {
  preview_ = new QGroupBox(QStringLiteral("Preview:"), this);
  preview_->setObjectName(QStringLiteral("PreviewGroup"));
  preview_->setGeometry(8, 8, 420, 372);
  // Clicks on empty parts of the preview select the main page element.
  preview_->setProperty(kEntryProperty, kMainPageElement);
  preview_->installEventFilter(this);
  QFont sample = preview_->font();
  sample.setFamily(QStringLiteral("Times New Roman"));
  sample.setPointSize(8);
  QFont small = preview_->font();
  small.setPointSize(8);
  preview_->setFont(small);

  title_bar_ = PreviewCell(QStringLiteral("TitleBar"), QStringLiteral("Your Shopping Cart"), 1, {8, 20, 404, 22});
  QFont bold = title_bar_->font();
  bold.setBold(true);
  title_bar_->setFont(bold);

  QFont heading_font = small;
  heading_font.setPointSize(7);
  for (int c = 0; c < 7; ++c) {
    headings_[c] = PreviewCell(QStringLiteral("Heading%1").arg(c), QString::fromLatin1(kHeadings[c]), 2,
                               {kColumnX[c], 46, kColumnWidth[c], 18});
    headings_[c]->setFont(heading_font);
  }
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 5; ++c) {
      // Rows are offset by one column because heading column 0 is a blank margin.
      rows_[r][c] = PreviewCell(QStringLiteral("Row%1Cell%2").arg(r).arg(c), QString::fromLatin1(kRows[r][c]),
                                kMainPageElement, {kColumnX[c + 1], 66 + 18 * r, kColumnWidth[c + 1], 18});
      QFont font = sample;
      font.setUnderline(c == kTitleColumn);
      rows_[r][c]->setFont(font);
    }
  }
  for (int line = 0; line < 7; ++line) {
    const int element = 3 + line;
    const int y = 108 + 18 * line;
    summary_[line][0] = PreviewCell(QStringLiteral("Caption%1").arg(element), QString::fromLatin1(kSummary[line][0]),
                                    element, {kColumnX[3], y, kColumnWidth[3] + kColumnWidth[4], 18});
    summary_[line][1] = PreviewCell(QStringLiteral("Amount%1").arg(element), QString::fromLatin1(kSummary[line][1]),
                                    element, {kColumnX[5], y, kColumnWidth[5], 18});
    for (QLabel* cell : summary_[line]) {
      cell->setFont(bold);
      cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  note_ = PreviewCell(QStringLiteral("SubmissionNote"),
                      QStringLiteral("Please confirm that the information on this page is correct before clicking "
                                     "the Submit Secured Order button...."),
                      10, {8, 240, 404, 52});
  footer_ = PreviewCell(QStringLiteral("Footer"),
                        QStringLiteral("Security Note:This order system uses the latest SSL Encrypted Security. "
                                       "Therefore, you can be assured that all..."),
                        11, {8, 298, 404, 60});
  // The two long texts wrap inside their boxes and start at the top left.
  for (QLabel* wrapped : {note_, footer_}) {
    wrapped->setWordWrap(true);
    wrapped->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
}

// Rebuilds every part's colours from colors_ each time, so one change to colors_ is reflected
// everywhere. Sample rows use the main page colours, except the title column, which uses the link
// colour.
void TStyleForm::ApplyColours() {
  const PreviewColors preview = PreviewColorsFor(colors_);
  const PartColors& page = preview.parts[kMainPageElement];
  Paint(preview_, page.text, page.background, true);
  for (auto& row : rows_) {
    for (int c = 0; c < 5; ++c) Paint(row[c], c == kTitleColumn ? preview.link : page.text, page.background, false);
  }
  Paint(title_bar_, preview.parts[1].text, preview.parts[1].background, true);
  for (QLabel* cell : headings_) Paint(cell, preview.parts[2].text, preview.parts[2].background, true);
  for (int line = 0; line < 7; ++line) {
    for (QLabel* cell : summary_[line]) {
      Paint(cell, preview.parts[3 + line].text, preview.parts[3 + line].background, true);
    }
  }
  Paint(note_, preview.parts[10].text, preview.parts[10].background, true);
  Paint(footer_, preview.parts[11].text, preview.parts[11].background, true);
}

void TStyleForm::ShowElement(int element) {
  {
    // Blocks currentRowChanged so setting the row does not call OnListClicked and re-enter
    // ShowElement.
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(element);
  }
  settings_->setTitle(QString::fromLatin1(StyleSettingsCaption(element).c_str()));
  // The link and visited link controls are hidden first and shown again only for the main page
  // element.
  for (int i = 2; i < 4; ++i) {
    swatches_[i]->hide();
    color_buttons_[i]->hide();
  }
  // An index outside the preview parts changes only the title; the text and background swatches
  // keep their previous colours.
  if (element < 0 || element >= kPreviewPartCount) return;  // the empty entry keeps the swatches
  const PreviewColors preview = PreviewColorsFor(colors_);
  SetSwatch(Swatch::kText, preview.parts[element].text);
  SetSwatch(Swatch::kBackground, preview.parts[element].background);
  if (element == kMainPageElement) {
    for (int i = 2; i < 4; ++i) {
      swatches_[i]->show();
      color_buttons_[i]->show();
    }
    SetSwatch(Swatch::kLink, preview.link);
    SetSwatch(Swatch::kVisitedLink, VisitedLinkColor(colors_));
  }
}

void TStyleForm::OnListClicked() {
  // A row of -1 (no selection) is ignored.
  if (list_->currentRow() >= 0) ShowElement(list_->currentRow());
}

bool TStyleForm::eventFilter(QObject* watched, QEvent* event) {
  // A press on a widget carrying the element property selects that element and is consumed. Other
  // events and widgets go to the base filter.
  if (event->type() == QEvent::MouseButtonPress) {
    QVariant entry = watched->property(kEntryProperty);
    if (entry.isValid()) {
      ShowElement(entry.toInt());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Records the colour, so swatchColor can return it, and fills the frame with it.
void TStyleForm::SetSwatch(Swatch swatch, std::uint32_t color) {
  const int i = static_cast<int>(swatch);
  swatch_colors_[i] = color;
  Paint(swatches_[i], kBlack, color, true);
}

std::uint32_t TStyleForm::swatchColor(Swatch swatch) const { return swatch_colors_[static_cast<int>(swatch)]; }

void TStyleForm::OnColorButton(Swatch swatch) {
  // The colour dialog opens on the previous choice. Cancelling leaves colors_ and the swatch
  // untouched.
  std::uint32_t color = last_chosen_;
  if (!Prompts().ChooseColor(this, color)) return;
  last_chosen_ = color;
  // With no list selection the row is clamped to 0, so the first element's slots are used.
  const StyleElement& element = StyleElements()[static_cast<std::size_t>(std::max(0, list_->currentRow()))];
  int value = kLinkValue;
  switch (swatch) {
    case Swatch::kText: value = element.text_value; break;
    case Swatch::kBackground: value = element.background_value; break;
    case Swatch::kLink: value = kLinkValue; break;
    case Swatch::kVisitedLink: value = kVisitedLinkValue; break;
  }
  // The chosen colour is masked with kLargestColor before it is stored; the swatch still shows the
  // unmasked value.
  colors_[value] = static_cast<std::int32_t>(color & kLargestColor);
  ApplyColours();
  SetSwatch(swatch, color);
}

void TStyleForm::OnRestoreDefaults() {
  if (!AskYesNo("Reset To Defaults...", "Reset all styles to the default setting?")) return;
  // Resets the working colours only; nothing is stored until OK.
  colors_ = UnsetShopColors();
  ApplyColours();
  ShowElement(kMainPageElement);
}

void TStyleForm::OnOk() {
  const std::string text = ShopColorsText(colors_);
  // Stored for the account before anything else. Without an account number the method ends here
  // and the dialog stays open.
  WriteAccountValue(kShopColorsValueName, text);
  if (CurrentAccountNumber().empty()) return;
  if (!AskAdminPassword(this)) return;
  std::string message;
  // Only a successful upload closes the dialog. A refused password ends quietly, and a failed
  // upload shows the message it returned.
  if (UploadShopColors(text, this, nullptr, &message)) {
    ShowMessage(kColorsUploadedCaption, kColorsUploadedText);
    accept();
    return;
  }
  ShowMessage("Warning", message);
}

}  // namespace quillcart
