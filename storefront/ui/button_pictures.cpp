/*
 * Helpers shared by the button dialogs. They draw 18×18 icons for the picture buttons, make those
 * buttons, apply the enable rule for the image controls, and run the Browse action that fills the
 * image path box. PictureControlState, ChooserStartFolder and ChosenPicturePath make the
 * decisions; these functions only read and write the widgets.
 */
#include "storefront/ui/button_pictures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>

#include <filesystem>
#include <string>

#include "services/prompts.h"
#include "services/ui/help_tracker.h"
#include "services/ui/qt_text.h"
#include "storefront/picture_path.h"

namespace quillcart {

QIcon PictureIcon(ButtonPicture picture) {
  QPixmap pixmap(18, 18);
  // The pixmap starts transparent, so only the drawn shapes show on the button.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Draws a plus of thick round-capped strokes. With centre (12, 12) and arm 4 it spans 8 to 16 in
  // each direction, lying over the lower-right corner of the box drawn before it.
  auto plus = [&](QColor colour, QPoint centre, int arm) {
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre.x() - arm, centre.y(), centre.x() + arm, centre.y());
    p.drawLine(centre.x(), centre.y() - arm, centre.x(), centre.y() + arm);
  };
  switch (picture) {
    case ButtonPicture::kAddGroup:
      p.setPen(QPen(QColor(60, 60, 140), 1));
      // A group is a lavender box, the grid's group colour; an item is a white one.
      p.setBrush(QColor(160, 159, 255));
      p.drawRect(1, 3, 11, 9);
      plus(QColor(0, 140, 0), QPoint(12, 12), 4);
      break;
    case ButtonPicture::kAddItem:
      p.setPen(QPen(QColor(90, 90, 90), 1));
      p.setBrush(Qt::white);
      p.drawRect(1, 3, 11, 9);
      plus(QColor(0, 140, 0), QPoint(12, 12), 4);
      break;
    case ButtonPicture::kRemove:
      p.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(4, 4, 14, 14);
      p.drawLine(14, 4, 4, 14);
      break;
    case ButtonPicture::kBrowse:
      p.setPen(QPen(QColor(130, 100, 20), 1));
      p.setBrush(QColor(240, 200, 80));
      // A folder: a body plus a small tab on top.
      p.drawRect(1, 5, 15, 10);
      p.drawRect(1, 3, 6, 2);
      break;
  }
  return QIcon(pixmap);
}

QToolButton* MakePictureButton(QWidget* parent, const char* name, ButtonPicture picture, int help_number,
                               const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(PictureIcon(picture));
  button->setAutoRaise(false);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAccessibleName(tip);
  SetHelpNumber(button, help_number);
  return button;
}

void ApplyPictureControls(const QRadioButton* image_button, QComboBox* relative, QToolButton* browse,
                          const QLineEdit* page_folder) {
  // Index 0 of relative means relative to the page; an empty page folder box means the page has no
  // folder yet.
  PictureControls state = PictureControlState(image_button->isChecked(), relative->currentIndex() == 0,
                                              !page_folder->text().isEmpty());
  relative->setEnabled(state.choice_enabled);
  browse->setEnabled(state.browse_enabled);
  // The warning comes only when the state asks for it, after the controls are enabled.
  if (state.warn_unsaved) ShowMessage("Warning", kUnsavedPageWarning);
}

void BrowseForPicture(QWidget* owner, const char* filter, const QLineEdit* page_folder, QLineEdit* image_path) {
  std::error_code ec;
  // The error_code overload turns a failure into an empty path instead of an exception; an empty
  // path gets no slash appended.
  std::string current = std::filesystem::current_path(ec).string();
  if (!current.empty() && current.back() != '/') current += '/';
  std::string start = ChooserStartFolder(FromQString(page_folder->text()), current);
  FileRequest request;
  request.title = "Open";
  request.filter = filter;
  request.start_folder = start;
  request.owner = owner;
  std::string chosen;
  // The path box changes only when ChooseFile reports a choice. The path is made relative to the
  // same start folder the chooser opened in.
  if (Prompts().ChooseFile(request, chosen)) image_path->setText(ToQString(ChosenPicturePath(start, chosen)));
}

}  // namespace quillcart
