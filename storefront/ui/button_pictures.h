#pragma once

// The small pictures of the dialogs' picture buttons, drawn at run time.

#include <QIcon>

class QToolButton;
class QWidget;

namespace quillcart {

enum class ButtonPicture { kAddGroup, kAddItem, kRemove, kBrowse };

QIcon PictureIcon(ButtonPicture picture);

// A flat picture button that never takes the keyboard focus (so the grid
// keeps its open edit box while it is pressed), with its help number.
QToolButton* MakePictureButton(QWidget* parent, const char* name, ButtonPicture picture, int help_number,
                               const QString& tip);

}  // namespace quillcart
