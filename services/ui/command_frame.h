#pragma once

// The frame every command export runs in: the GUI brought up on first need,
// the start-of-command routine, the choice of dialog parent, and the guard
// that keeps exceptions inside the library.

#include <cstdio>
#include <exception>
#include <string>

#include "services/library_state.h"

namespace quillcart {

// True when a Qt application exists or was created now (with the Qt prompter
// installed). Without a display (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM) it prints one line naming `export_name` on standard error
// and returns false; it never aborts the process.
bool EnsureGui(const char* export_name);

// The start of a command: the tutorial offer, the version record, the
// endpoint defaults. False when the command must be dropped.
bool BeginCommand();

// The first-run tutorial offer; true when the user chose to see it.
bool OfferTutorial();

// Dreamweaver has no Linux build: always null.
WindowHandle FindDreamweaverFloater();

// The window active in the calling thread, or null.
WindowHandle ActiveWindow();

// Runs an export's body; an exception becomes one line on standard error and
// the fallback result.
template <typename Result, typename Body>
Result GuardExport(const char* export_name, Result fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zovcust: %s failed: %s\n", export_name, e.what());
  } catch (...) {
    std::fprintf(stderr, "zovcust: %s failed\n", export_name);
  }
  return fallback;
}

}  // namespace quillcart
