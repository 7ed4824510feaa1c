#pragma once

// A remote hand on a program's windows, for the end-to-end tests that run
// the real programs: when the environment variable QUILLCART_WIDGET_DRIVER
// names a bus name, the program serves the interface org.quillcart.WidgetDriver
// at /WidgetDriver under that name on the session bus. A test then reads and
// fills the controls of the program's windows by their object names and
// clicks them as a user would, also inside its modal dialogs (the calls are
// answered from the dialog's own event loop). Without the variable nothing
// is served.
//
// Controls are looked up by object name in the modal window first, then in
// every window; of several, a visible one wins. A call naming no such
// control answers with a D-Bus error. Clicks run after the call has
// returned, so a click that opens a modal dialog does not hold the caller.

#include <QDBusContext>
#include <QObject>
#include <QString>

class QWidget;

namespace quillcart {

inline constexpr const char* kWidgetDriverVariable = "QUILLCART_WIDGET_DRIVER";
inline constexpr const char* kWidgetDriverPath = "/WidgetDriver";
inline constexpr const char* kWidgetDriverInterface = "org.quillcart.WidgetDriver";

class WidgetDriver final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.quillcart.WidgetDriver")

 public:
  using QObject::QObject;

 public Q_SLOTS:
  // The modal dialog (or the open popup menu) as "objectName|window title";
  // empty when there is none.
  QString ModalWindow();
  // The text of a control: its plain text, text or current text.
  QString Text(const QString& name);
  void SetText(const QString& name, const QString& text);
  // A button, a check box, a menu action or anything with a clicked signal.
  void Click(const QString& name);
  // The button of the modal window whose caption is `caption` (without its
  // '&'), as in a message box.
  void ClickButton(const QString& caption);
  // The item of the open popup menu whose caption is `caption`.
  void ChooseMenuItem(const QString& caption);
  // Puts the insertion point of a text control at a character position.
  void SetCursor(const QString& name, int position);
  // A window's left, top, width and height as "x,y,w,h".
  QString Geometry(const QString& name);
  // Presses the left button on the control at (x, y), moves the mouse by
  // (dx, dy) and releases it there.
  void Drag(const QString& name, int x, int y, int dx, int dy);

 private:
  QObject* Find(const QString& name);
  QWidget* FindWidget(const QString& name);
};

// Serves a WidgetDriver when the environment asks for one. False only when
// asked and the bus name could not be had (said on standard error).
bool StartWidgetDriverIfAsked(QObject* parent);

}  // namespace quillcart
