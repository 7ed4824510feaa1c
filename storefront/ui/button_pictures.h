#pragma once

// The small pictures of the dialogs' picture buttons, drawn at run time.

#include <QIcon>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace quillcart {

enum class ButtonPicture { kAddGroup, kAddItem, kRemove, kBrowse };

QIcon PictureIcon(ButtonPicture picture);

// A flat picture button that never takes the keyboard focus (so the grid
// keeps its open edit box while it is pressed), with its help number.
QToolButton* MakePictureButton(QWidget* parent, const char* name, ButtonPicture picture, int help_number,
                               const QString& tip);

// The image rule of a button dialog's picture controls: enables the
// relative/web choice and the browse button as PictureControlState says, and
// warns when a relative picture is chosen on a page that has no folder.
// Index 0 of `relative` is "relative to the page".
void ApplyPictureControls(const QRadioButton* image_button, QComboBox* relative, QToolButton* browse,
                          const QLineEdit* page_folder);

// The Browse button of a button dialog: opens the picture chooser, owned by
// `owner`, in the page folder (or the working folder when the page has
// none) with `filter`, and puts the chosen picture's path relative to that
// folder into `image_path`. Nothing changes when no picture is chosen.
void BrowseForPicture(QWidget* owner, const char* filter, const QLineEdit* page_folder, QLineEdit* image_path);

}  // namespace quillcart
