/*
 * Carries out the driver's slots inside the program's own event loop and answers a failed lookup
 * or action with a D-Bus InvalidArgs error through QDBusContext. Find resolves an object name in
 * the modal window and then in the top-level windows, and FindWidget narrows the result to a
 * widget. Reads and text changes happen within the call. Clicks and menu choices are queued by
 * Later to run after the reply has gone, while Drag sends its mouse events at once.
 */
#include "automation/ui/widget_driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace quillcart {
namespace {

// The properties that hold a control's text, most specific first.
constexpr const char* kTextProperties[] = {"plainText", "currentText", "text"};

// Strips every '&' so that a caption is compared as it is shown: "&OK" becomes "OK".
QString Caption(const QString& text) { return QString(text).remove(QLatin1Char('&')); }

// Runs `action` on `target` from the event loop once the call has returned.
template <typename Action>
void Later(QObject* context, QObject* target, Action action) {
  // The QPointer turns the deferred action into nothing if the target is deleted before the event
  // loop runs it, for instance when its dialog has closed.
  QPointer<QObject> guard(target);
  QTimer::singleShot(0, context, [guard, action] {
    if (guard) action(guard.data());
  });
}

}  // namespace

QObject* WidgetDriver::Find(const QString& name) {
  QList<QObject*> found;
  auto collect = [&found, &name](QWidget* window) {
    if (window->objectName() == name) found << window;
    found += window->findChildren<QObject*>(name);
  };
  // Other windows are searched only when the modal window has no match, so a name inside an open
  // dialog wins over the same name elsewhere.
  if (QWidget* modal = QApplication::activeModalWidget()) collect(modal);
  if (found.isEmpty())
    for (QWidget* window : QApplication::topLevelWidgets()) collect(window);
  // A visible widget is preferred; otherwise the first match is returned, which may be a hidden
  // widget or a non-widget object such as a QAction.
  for (QObject* object : found)
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isVisible()) return object;
  // Only a name with no match gets an error; callers then see null and return without sending a
  // second reply.
  if (found.isEmpty())
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no control named %1").arg(name));
  return found.isEmpty() ? nullptr : found.first();
}

QWidget* WidgetDriver::FindWidget(const QString& name) {
  QObject* object = Find(name);
  auto* widget = qobject_cast<QWidget*>(object);
  if (object && !widget)
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("%1 is not a window or control").arg(name));
  return widget;
}

QString WidgetDriver::ModalWindow() {
  // A popup menu is reported before a modal dialog; the answer also ends in the class name, as in
  // "options|Options|QDialog".
  QWidget* window = QApplication::activePopupWidget();
  if (!window) window = QApplication::activeModalWidget();
  if (!window) return {};
  return window->objectName() + QLatin1Char('|') + window->windowTitle() + QLatin1Char('|') +
         QString::fromLatin1(window->metaObject()->className());
}

QString WidgetDriver::Text(const QString& name) {
  QObject* control = Find(name);
  if (!control) return {};
  // property() gives an invalid QVariant for a property the object lacks, so the first property
  // the control has decides, even when its text is empty; a control with none gives an empty
  // string and no error.
  for (const char* property : kTextProperties) {
    QVariant value = control->property(property);
    if (value.isValid()) return value.toString();
  }
  return {};
}

void WidgetDriver::SetText(const QString& name, const QString& text) {
  QObject* control = Find(name);
  if (!control) return;
  for (const char* property : kTextProperties) {
    // Same order as Text, so the property written is the one Text reads back.
    if (control->property(property).isValid()) {
      control->setProperty(property, text);
      return;
    }
  }
  sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("%1 holds no text").arg(name));
}

void WidgetDriver::Click(const QString& name) {
  QObject* target = Find(name);
  if (!target) return;
  // The reply goes first, so a click that opens a modal dialog cannot hold it up; anything that
  // then goes wrong in the click is not reported to the caller.
  Later(this, target, [](QObject* object) {
    // Anything other than a button or an action gets its clicked signal emitted through
    // invokeMethod.
    if (auto* button = qobject_cast<QAbstractButton*>(object)) button->click();
    else if (auto* action = qobject_cast<QAction*>(object)) action->trigger();
    else QMetaObject::invokeMethod(object, "clicked");
  });
}

void WidgetDriver::ClickButton(const QString& caption) {
  QWidget* modal = QApplication::activeModalWidget();
  // Only the active modal window is searched; with none open the list is empty and the call ends
  // in the error below.
  const QList<QAbstractButton*> buttons = modal ? modal->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
  for (QAbstractButton* button : buttons) {
    if (Caption(button->text()) == caption) {
      Later(this, button, [](QObject* object) { static_cast<QAbstractButton*>(object)->click(); });
      return;
    }
  }
  sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no button %1 in the modal window").arg(caption));
}

void WidgetDriver::ChooseMenuItem(const QString& caption) {
  // qobject_cast gives null both when no popup is open and when the popup is not a QMenu, and both
  // get the same error.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) {
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no menu is open"));
    return;
  }
  for (QAction* action : menu->actions()) {
    // The first non-separator item whose caption matches is chosen.
    if (action->isSeparator() || Caption(action->text()) != caption) continue;
    // As the keyboard does it: the item becomes the current one and Return
    // chooses it, so the menu closes with it as its answer.
    Later(this, menu, [action](QObject* object) {
      auto* open = static_cast<QMenu*>(object);
      open->setActiveAction(action);
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(open, &press);
    });
    return;
  }
  sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no menu item %1").arg(caption));
}

void WidgetDriver::SetCursor(const QString& name, int position) {
  QWidget* widget = FindWidget(name);
  auto* edit = qobject_cast<QPlainTextEdit*>(widget);
  if (!edit) {
    // A null widget means FindWidget has already replied with an error.
    if (widget) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("%1 is no text view").arg(name));
    return;
  }
  QTextCursor cursor = edit->textCursor();
  cursor.setPosition(position);
  edit->setTextCursor(cursor);
}

QString WidgetDriver::Geometry(const QString& name) {
  QWidget* widget = FindWidget(name);
  if (!widget) return {};
  // x and y are relative to the parent, or the framed window's place on the screen for a top-level
  // window; a button at 10,20 sized 80 by 24 gives "10,20,80,24".
  return QStringLiteral("%1,%2,%3,%4").arg(widget->x()).arg(widget->y()).arg(widget->width()).arg(widget->height());
}

void WidgetDriver::Drag(const QString& name, int x, int y, int dx, int dy) {
  QWidget* widget = FindWidget(name);
  if (!widget) return;
  const QPointF from(x, y);
  const QPointF from_global = widget->mapToGlobal(from);
  const QPointF by(dx, dy);
  // Press, move and release are handled before the call returns, unlike Click.
  QMouseEvent press(QEvent::MouseButtonPress, from, from_global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  // The widget may have moved under the mouse; the screen position is what counts.
  QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(from_global + by), from_global + by, Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
  // With (x, y) = (10, 10) and (dx, dy) = (5, 0), move and release both land 5 pixels right of the
  // press on the screen, mapped anew into the widget.
  QMouseEvent release(QEvent::MouseButtonRelease, widget->mapFromGlobal(from_global + by), from_global + by,
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

bool StartWidgetDriverIfAsked(QObject* parent) {
  const QString name = qEnvironmentVariable(kWidgetDriverVariable);
  // Without the variable nothing is registered, and that counts as success.
  if (name.isEmpty()) return true;
  auto* driver = new WidgetDriver(parent);
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object is registered before the name is taken, so a test waiting for the name can call it
  // at once.
  if (!bus.registerObject(QString::fromLatin1(kWidgetDriverPath), driver, QDBusConnection::ExportAllSlots) ||
      !bus.registerService(name)) {
    std::fprintf(stderr, "%s: cannot serve %s on the session bus\n",
                 qPrintable(QCoreApplication::applicationName()), qPrintable(name));
    return false;
  }
  return true;
}

}  // namespace quillcart
