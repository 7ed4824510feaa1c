/*
 * Builds the left-hand panel of dialogs with rollover help. A JPEG is decoded into the picture
 * label, the optional help label and the link label are laid out, and the panel's own event filter
 * watches all three. Entering or moving over the link underlines it and turns it blue. Reaching
 * the picture or help label turns it plain again. A left-button release on the link opens the
 * maker's page for help_page_. The highlighted_ flag keeps Highlight from being applied again on
 * every mouse move.
 */
#include "services/ui/help_panel.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include "services/endpoints.h"
#include "services/help_system.h"
#include "services/jpeg_image.h"
#include "services/shell.h"
#include "services/ui/help_tracker.h"

namespace quillcart {

// Looks in the library folder's "pictures" subfolder first, then in the library folder itself.
// Returns a null pixmap when both give an empty image.
QPixmap LoadPicture(const std::string& file_name) {
  RgbImage image = LoadJpegFile(LibraryFolder() + "pictures/" + file_name);
  if (image.empty()) image = LoadJpegFile(LibraryFolder() + file_name);
  if (image.empty()) return QPixmap();
  // QImage only wraps image.pixels as packed RGB rows of width*3 bytes, without copying. copy()
  // detaches the data before image is destroyed at return.
  QImage view(image.pixels.data(), image.width, image.height, image.width * 3, QImage::Format_RGB888);
  return QPixmap::fromImage(view.copy());
}

HelpPanel::HelpPanel(QWidget* parent, const QString& link_text, std::string help_page, bool with_help_label,
                     const std::string& picture)
    : QFrame(parent), help_page_(std::move(help_page)) {
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);

  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("Image1"));
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setPixmap(LoadPicture(picture));
  picture_->installEventFilter(this);

  if (with_help_label) {
    help_label_ = new QLabel(QStringLiteral("Rollover any item on screen for help..."), this);
    help_label_->setObjectName(QStringLiteral("HelpLabel"));
    help_label_->setWordWrap(true);
    help_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // An explicit 0 makes HelpNumberOf stop at this label rather than climb to a parent's number.
    // TrackAt ignores 0, so hovering the label leaves the current text.
    SetHelpNumber(help_label_, 0);
    help_label_->installEventFilter(this);
  }

  link_ = new QLabel(link_text, this);
  link_->setObjectName(QStringLiteral("ClickHelpLabel"));
  link_->setAlignment(Qt::AlignCenter);
  link_->setCursor(Qt::PointingHandCursor);
  link_->installEventFilter(this);
  // Sets the plain font and black colour from the start, so highlighted_ and the link's look
  // agree.
  Highlight(false);
}

void HelpPanel::Highlight(bool on) {
  highlighted_ = on;
  QFont font = link_->font();
  font.setUnderline(on);
  link_->setFont(font);
  QPalette palette = link_->palette();
  palette.setColor(QPalette::WindowText, on ? Qt::blue : Qt::black);
  link_->setPalette(palette);
}

bool HelpPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    // Highlight runs only on a change of state. Repeated moves over the link while it is already
    // highlighted do nothing.
    if (watched == link_ && !highlighted_) Highlight(true);
    else if ((watched == picture_ || watched == help_label_) && highlighted_) Highlight(false);
  } else if (event->type() == QEvent::MouseButtonRelease && watched == link_ &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // Returning true consumes the release, so the label never handles it.
    OpenInBrowser(MakerPage(help_page_));
    return true;
  }
  // All other events go on to QFrame's filter unconsumed.
  return QFrame::eventFilter(watched, event);
}

}  // namespace quillcart
