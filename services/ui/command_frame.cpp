#include "services/ui/command_frame.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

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

bool ConnectsTo(const std::string& socket_path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::size_t offset = abstract ? 1 : 0;  // abstract names start with a NUL
  if (socket_path.size() + offset >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path + offset, socket_path.data(), socket_path.size());
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + socket_path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return connected;
}

// Qt also ends the process when the X server named by a local DISPLAY
// (":0", "unix:0.0") is gone, as after an ssh session without forwarding.
// True only when such a display certainly cannot be reached; remote
// displays and other platforms are left to Qt.
bool LocalX11DisplayGone() {
  if (EnvironmentSet("QT_QPA_PLATFORM") || EnvironmentSet("WAYLAND_DISPLAY") || !EnvironmentSet("DISPLAY"))
    return false;
  std::string display = std::getenv("DISPLAY");
  if (display.rfind("unix:", 0) == 0) display.erase(0, 4);
  if (display.empty() || display[0] != ':') return false;
  std::string number = display.substr(1, display.find('.') == std::string::npos ? std::string::npos
                                                                                 : display.find('.') - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  std::string socket_path = "/tmp/.X11-unix/X" + number;
  return !ConnectsTo(socket_path, /*abstract=*/true) && !ConnectsTo(socket_path, /*abstract=*/false);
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
  // Qt ends the process when it cannot reach a display, so look first.
  if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY") && !EnvironmentSet("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "zovcust: %s needs a display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen)\n",
                 name);
    return false;
  }
  if (LocalX11DisplayGone()) {
    std::fprintf(stderr, "zovcust: %s needs a display: the display %s cannot be reached\n", name,
                 std::getenv("DISPLAY"));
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
