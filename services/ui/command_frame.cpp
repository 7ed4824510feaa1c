#include "services/ui/command_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <cstdlib>

#include "services/command_steps.h"
#include "services/shell.h"
#include "services/ui/qt_prompter.h"
#include "services/ui/tutorial_form.h"

namespace quillcart {
namespace {

const char* g_export_name = nullptr;

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

const char* CurrentExportName() { return g_export_name ? g_export_name : "zovcust"; }

ExportNameScope::ExportNameScope(const char* export_name) : previous_(g_export_name) {
  g_export_name = export_name;
}

ExportNameScope::~ExportNameScope() { g_export_name = previous_; }

bool EnsureGui(const char* export_name) {
  const char* name = export_name ? export_name : CurrentExportName();
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
  if (QCoreApplication::instance()) {
    std::fprintf(stderr, "zovcust: %s cannot show its dialog: the host runs Qt without widgets\n", name);
    return false;
  }
  // Qt ends the process when it cannot reach a display, so look first.
  if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY") && !EnvironmentSet("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "zovcust: %s needs a display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen)\n",
                 name);
    return false;
  }
  // QApplication keeps references to its arguments for its whole life.
  static int argc = 1;
  static char program[] = "zovcust";
  static char* argv[] = {program, nullptr};
  new QApplication(argc, argv);  // lives as long as the host process
  SetPrompts(&QtPrompts());
  return true;
}

bool BeginCommand() {
  if (TutorialOfferPending()) {
    if (!EnsureGui(CurrentExportName())) return false;
    if (OfferTutorial()) return false;
  }
  RecordVersionAndEndpoints();
  return true;
}

bool OfferTutorial() {
  if (!TutorialOfferPending()) return false;
  SetDialogParentWindow(FindDreamweaverFloater());
  if (!EnsureGui(CurrentExportName())) return false;
  int result = 0;
  {
    TTutorialForm form(static_cast<QWidget*>(DialogParentWindow()));
    result = form.exec();
  }
  if (result != TTutorialForm::kResultYes) return false;
  // Dreamweaver's main window can never be present here, so the tutorial
  // is always the FrontPage one.
  OpenInBrowser(TutorialPage(/*dreamweaver_running=*/false));
  return true;
}

WindowHandle FindDreamweaverFloater() {
  // Dreamweaver has no Linux build, so its floater window cannot exist.
  return nullptr;
}

WindowHandle ActiveWindow() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return QApplication::activeWindow();
}

}  // namespace quillcart
