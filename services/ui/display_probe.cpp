#include "services/ui/display_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quillcart {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Qt's own choice when QT_QPA_PLATFORM is not set.
std::string DefaultPlatform() {
  std::string session = Environment("XDG_SESSION_TYPE");
  if (session == "wayland") {
    std::string desktops = QString::fromStdString(Environment("XDG_CURRENT_DESKTOP") + ";" +
                                                  Environment("XDG_SESSION_DESKTOP"))
                               .toLower()
                               .toStdString();
    if (desktops.find("gnome") == std::string::npos) return "wayland";
  }
  return "xcb";
}

// The folders Qt looks in for platform plugins.
QStringList PlatformPluginFolders() {
  QStringList folders;
  for (const QString& path : QString::fromStdString(Environment("QT_QPA_PLATFORM_PLUGIN_PATH"))
                                 .split(QLatin1Char(':'), Qt::SkipEmptyParts))
    folders << path;
  for (const QString& path : QCoreApplication::libraryPaths()) folders << path + QStringLiteral("/platforms");
  return folders;
}

// True when an installed platform plugin answers to `name`. The keys are read
// from the plugins' metadata; nothing is loaded.
bool PlatformPluginExists(const std::string& name) {
  const QString key = QString::fromStdString(name);
  for (const QString& folder : PlatformPluginFolders()) {
    QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
      QPluginLoader loader(dir.filePath(file));
      const QJsonArray keys = loader.metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
      for (const auto& k : keys)
        if (k.toString().compare(key, Qt::CaseInsensitive) == 0) return true;
    }
  }
  return false;
}

// Waits for `fd` to become readable until `deadline`; true when it did.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int n = poll(&p, 1, static_cast<int>(left.count()));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Connects to the X server named by DISPLAY, authorised as Qt would be, in a
// child process, so that a server that never answers costs only the wait.
// The child tells its verdict through a pipe: the host's handling of
// SIGCHLD does not matter.
std::string ProbeX11(int wait_ms) {
  std::string display = Environment("DISPLAY");
  if (display.empty()) return "DISPLAY is not set";
  char* host = nullptr;
  int number = 0, screen = 0;
  if (!xcb_parse_display(display.c_str(), &host, &number, &screen)) return "DISPLAY \"" + display + "\" is not a display name";
  std::free(host);

  int verdict[2];
  if (pipe2(verdict, O_CLOEXEC) != 0) return "cannot test the display";
  pid_t child = fork();
  if (child < 0) {
    close(verdict[0]);
    close(verdict[1]);
    return "cannot test the display";
  }
  if (child == 0) {
    close(verdict[0]);
    // xcb writes a refusing server's reason to standard error, which is the
    // host's: the host gets one line of ours instead.
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    char answer = static_cast<char>(xcb_connection_has_error(connection));
    if (write(verdict[1], &answer, 1) != 1) _exit(1);
    _exit(0);  // the connection goes with the process
  }
  close(verdict[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  char answer = -1;
  bool answered = WaitReadable(verdict[0], deadline) && read(verdict[0], &answer, 1) == 1;
  close(verdict[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (!answered) return "the display " + display + " does not answer";
  if (answer != 0) return "the display " + display + " cannot be reached or refuses the connection";
  return {};
}

// Connects to the Wayland compositor's socket and asks it for one round
// trip (wl_display.sync), with a bounded wait.
std::string ProbeWayland(int wait_ms) {
  std::string name = Environment("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  std::string path = name;
  if (name[0] != '/') {
    std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return "XDG_RUNTIME_DIR is not set for the Wayland display";
    path = runtime + "/" + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return "the Wayland display name is too long";
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "cannot test the Wayland display";
  std::string problem;
  // wl_display (object 1) sync (opcode 0), callback object 2.
  const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
  std::uint32_t reply[2] = {};
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    problem = "the Wayland display " + name + " cannot be reached";
  } else if (send(fd, sync, sizeof(sync), MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof(sync)) ||
             !WaitReadable(fd, std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms)) ||
             recv(fd, reply, sizeof(reply), 0) != static_cast<ssize_t>(sizeof(reply))) {
    problem = "the Wayland display " + name + " does not answer";
  }
  close(fd);
  return problem;
}

}  // namespace

DisplayProbe ProbeDisplay(int wait_ms) {
  std::string list = Environment("QT_QPA_PLATFORM");
  bool chosen_by_qt = list.empty();
  if (chosen_by_qt) list = DefaultPlatform();
  std::string problem;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    start = end + 1;
    std::string name = entry.substr(0, entry.find(':'));
    if (name.empty()) continue;
    std::string why;
    if (!PlatformPluginExists(name)) why = "no platform plugin \"" + name + "\" is installed";
    else if (name == "xcb") why = ProbeX11(wait_ms);
    else if (name.rfind("wayland", 0) == 0) why = ProbeWayland(wait_ms);
    if (why.empty()) return {{}, entry};
    if (problem.empty()) problem = why;
  }
  if (problem.empty()) problem = "QT_QPA_PLATFORM names no platform";
  if (chosen_by_qt && Environment("DISPLAY").empty() && Environment("WAYLAND_DISPLAY").empty())
    problem = "set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen)";
  return {problem, {}};
}

}  // namespace quillcart
