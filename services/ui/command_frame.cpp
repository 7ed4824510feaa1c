#include "services/ui/command_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/command_steps.h"
#include "services/shell.h"
#include "services/ui/display_probe.h"
#include "services/ui/qt_prompter.h"
#include "services/ui/tutorial_form.h"

namespace quillcart {
namespace {

const char* g_export_name = nullptr;

// A display that does not answer would make every export wait again; the
// verdict is kept for as long as the environment names the same display.
DisplayProbe ProbeDisplayOnce() {
  static std::string probed_for;
  static DisplayProbe verdict;
  std::string environment;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE",
                           "XAUTHORITY", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"}) {
    const char* value = std::getenv(name);
    environment += std::string(name) + "=" + (value ? value : "") + '\n';
  }
  if (environment != probed_for) {
    verdict = ProbeDisplay();
    probed_for = environment;
  }
  return verdict;
}

}  // namespace

const char* CurrentExportName() { return g_export_name ? g_export_name : "zovcust"; }

ExportNameScope::ExportNameScope(const char* export_name) : previous_(g_export_name) {
  g_export_name = export_name;
}

ExportNameScope::~ExportNameScope() { g_export_name = previous_; }

bool EnsureGui(const char* export_name) {
  const char* name = export_name ? export_name : CurrentExportName();
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // A host with widgets of its own (the toolbar) gets real prompts too,
    // unless something else, such as a test, installed its own.
    if (HeadlessPromptsInForce()) SetPrompts(&QtPrompts());
    return true;
  }
  if (QCoreApplication::instance()) {
    std::fprintf(stderr, "zovcust: %s cannot show its dialog: the host runs Qt without widgets\n", name);
    return false;
  }
  // Qt ends the process when it cannot start its platform, so look first.
  DisplayProbe probe = ProbeDisplayOnce();
  if (!probe.problem.empty()) {
    std::fprintf(stderr, "zovcust: %s needs a display: %s\n", name, probe.problem.c_str());
    return false;
  }
  // QApplication keeps references to its arguments for its whole life. The
  // platform that answered is named, so that Qt does not choose another.
  static int argc = 3;
  static char program[] = "zovcust";
  static char platform_option[] = "-platform";
  static std::string platform = probe.platform;
  static char* argv[] = {program, platform_option, platform.data(), nullptr};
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
