#pragma once

// Whether the GUI can be had, decided before Qt is asked: Qt ends the process
// when its platform cannot start (no plugin of that name, an X server that
// cannot be reached or refuses the connection), and waits for ever on a
// display socket that accepts and never answers. A host must survive both.

#include <string>

namespace quillcart {

struct DisplayProbe {
  // Empty when the platform can be had; else why not, in one line.
  std::string problem;
  // The platform that answered, with its options ("xcb", "offscreen:..."),
  // for Qt to use rather than choose again.
  std::string platform;
};

// Looks at QT_QPA_PLATFORM (a list separated by ';', each name with optional
// ':' options), else at the platform Qt would pick (xcb, or wayland in a
// Wayland session), and takes the first one whose plugin is installed and,
// for xcb and wayland, whose display server accepts a connection within
// `wait_ms` milliseconds. Other platforms (offscreen, minimal...) need only
// their plugin.
DisplayProbe ProbeDisplay(int wait_ms = 3000);

}  // namespace quillcart
