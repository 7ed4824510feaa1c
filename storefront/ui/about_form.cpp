/*
 * Builds the fixed-size About dialog. A scaled picture fills the window, with the product title
 * and a read-only version text laid over it, and an Ok button accepts. The dialog registers itself
 * as the message owner window for as long as it exists.
 */
#include "storefront/ui/about_form.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "services/library_state.h"
#include "services/shell.h"
#include "services/ui/qt_text.h"
#include "services/version_info.h"

namespace quillcart {

// The customize hint plus the title hint gives a title bar without the system buttons; the window
// also stays above other windows.
TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      image1_(new QLabel(this)),
      label1_(new QLabel(this)),
      memo1_(new QPlainTextEdit(this)),
      button1_(new QPushButton(this)) {
  // The destructor clears this again.
  SetMessageOwnerWindow(this);
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(ToQString("About Quillcart"));
  setFixedSize(299, 158);

  image1_->setObjectName(QStringLiteral("Image1"));
  // Created first, the picture lies beneath its later siblings and covers the whole 299×158 client
  // area.
  image1_->setGeometry(0, 0, 299, 158);
  image1_->setScaledContents(true);
  image1_->setPixmap(QPixmap(PicturePath()));

  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setText(ToQString("Quillcart V 5.0"));
  label1_->setAutoFillBackground(false);
  // Together with the transparent style sheet, this lets the picture show through behind the
  // title.
  label1_->setAttribute(Qt::WA_TranslucentBackground);
  QFont title_font = label1_->font();
  title_font.setPixelSize(19);
  title_font.setBold(true);
  label1_->setFont(title_font);
  label1_->setStyleSheet(QStringLiteral("color: #1f3b4d; background: transparent;"));
  label1_->setGeometry(16, 14, 220, 26);

  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setGeometry(16, 46, 273, 57);
  memo1_->setReadOnly(true);
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A record that cannot be read shows the error line instead.
  QString text = ToQString(AboutText(ReadVersionInfo(LibraryFilePath())));
  // Turns CRLF pairs into single newlines, so each line ends only once in the text box.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  memo1_->setPlainText(text);

  button1_->setObjectName(QStringLiteral("Button1"));
  button1_->setText(ToQString("Ok"));
  button1_->setGeometry(112, 120, 75, 25);
  button1_->setDefault(true);
  connect(button1_, &QPushButton::clicked, this, &QDialog::accept);

  // Centres the dialog on its screen's available area; this is skipped when no screen is known
  // yet.
  if (QScreen* shown_on = screen()) move(shown_on->availableGeometry().center() - rect().center());
}

TAboutForm::~TAboutForm() {
  SetMessageOwnerWindow(nullptr);
}

QString TAboutForm::PicturePath() {
  // A file name, not a text of the system: the file system's own encoding.
  return QFile::decodeName(QByteArray::fromStdString(ModuleFolder("zovcust") + "about.png"));
}

}  // namespace quillcart
