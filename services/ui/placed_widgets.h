#pragma once

// The controls of the dialogs at the fixed places the product gives them:
// one call per control with its object name and its geometry, so a dialog's
// layout reads as a list of places. A null name leaves a control that no one
// looks up unnamed; a zero width or height takes the control's own size for
// its text.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace quillcart {

template <typename Widget>
Widget* Placed(Widget* widget, const char* name, QRect where) {
  if (name) widget->setObjectName(QString::fromLatin1(name));
  if (where.width() <= 0 || where.height() <= 0) {
    const QSize own = widget->sizeHint();
    if (where.width() <= 0) where.setWidth(own.width());
    if (where.height() <= 0) where.setHeight(own.height());
  }
  widget->setGeometry(where);
  return widget;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect where) {
  return Placed(new QLabel(text, parent), name, where);
}

inline QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect where) {
  return Placed(new QLineEdit(parent), name, where);
}

// A button that only a click presses: Enter in a field of the dialog does
// not reach it.
inline QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, QRect where) {
  auto* button = Placed(new QPushButton(QString::fromLatin1(text), parent), name, where);
  button->setAutoDefault(false);
  return button;
}

}  // namespace quillcart
