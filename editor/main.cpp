// quillcart-editor: a page editor for shop pages, driven by other programs
// through its automation on the session bus.
//
//   quillcart-editor [PAGE...]
//
// When another editor already serves the bus names, the pages are handed to
// it and this one ends.

#include <QApplication>
#include <QDBusConnection>

#include <cstdio>

#include "explorer_proxy.h"
#include "automation/ui/widget_driver.h"
#include "editor/automation_server.h"
#include "editor/ui/editor_window.h"
#include "services/editor_record.h"
#include "services/prompts.h"
#include "services/shell.h"
#include "services/ui/qt_prompter.h"
#include "services/ui/qt_text.h"

int main(int argc, char** argv) {
  using namespace quillcart;
  using namespace quillcart::editor;
  // Qt ends the process when it finds no display; say why and end cleanly.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::fprintf(stderr, "quillcart-editor: no display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)\n");
    return 1;
  }
  // The installer finds the editor, and so its component folder, by this record.
  if (!RecordEditorProgram(EditorRecordsFolder(), ProgramPath()))
    std::fprintf(stderr, "quillcart-editor: cannot record its place in %s\n", EditorRecordsFolder().c_str());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quillcart-editor"));
  SetPrompts(&QtPrompts());
  QStringList pages = QApplication::arguments().mid(1);

  EditorWindow window(ScanComponentFolder(ComponentFolder()));
  AutomationServer automation(window.session());
  QString why;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!automation.Register(bus, why)) {
    if (bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(kExplorerBusName))) {
      FrontPageExplorerInterface running(QString::fromLatin1(kExplorerBusName), QString::fromLatin1(kExplorerObjectPath), bus);
      int failed = 0;
      for (const QString& page : pages) {
        QDBusReply<void> reply = running.vtiEditWebPage(page);
        if (!reply.isValid()) {
          std::fprintf(stderr, "quillcart-editor: %s\n", reply.error().message().toLocal8Bit().constData());
          ++failed;
        }
      }
      return failed ? 1 : 0;
    }
    std::fprintf(stderr, "quillcart-editor: no automation: %s\n", why.toLocal8Bit().constData());
  }

  int opened = 0;
  for (const QString& page : pages) {
    if (EditorStatus status = window.session().Open(FromQString(page)); status.ok) ++opened;
    else std::fprintf(stderr, "quillcart-editor: %s\n", ToQString(status.error).toLocal8Bit().constData());
  }
  if (opened == 0) window.session().NewPage();
  window.show();
  StartWidgetDriverIfAsked(&app);
  return QApplication::exec();
}
