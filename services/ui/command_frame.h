#pragma once

// The frame every command export runs in: the GUI brought up on first need,
// the start-of-command routine, the choice of dialog parent, and the guard
// that keeps exceptions inside the library.

#include <cstdio>
#include <exception>
#include <string>

#include "services/library_state.h"

namespace quillcart {

// True when a Qt widget application exists or was created now; one created
// here lives for the rest of the process and gets the Qt prompter installed
// (an application that was already there keeps the prompter in force).
// Without a display that answers (see ProbeDisplay in display_probe.h: the
// platform plugin, the X or Wayland server, each with a bounded wait), or
// when the host runs a Qt application without widgets, it prints one line
// naming `export_name` on standard error and returns false; it never aborts
// or hangs the process.
//
// An export that shows a dialog, or asks anything through the prompt layer
// (password prompt, message boxes), calls it first and returns false (or 0)
// when it fails; until it has succeeded the headless prompter is in force.
bool EnsureGui(const char* export_name);

// The start of a command: the tutorial offer, the version record, the
// endpoint defaults. False when the command must be dropped: the user chose
// the tutorial, or the offer is still pending and no GUI can be had (the line
// of EnsureGui is printed, naming the export running).
bool BeginCommand();

// The first-run tutorial offer; true when the user chose to see it (the
// tutorial page is then open in the browser). False without asking when the
// offer was answered for good, or when no GUI can be had.
bool OfferTutorial();

// Dreamweaver has no Linux build: always null.
WindowHandle FindDreamweaverFloater();

// The window active in the calling thread, or null.
WindowHandle ActiveWindow();

// The name of the export running now, for messages; "zovcust" outside one.
const char* CurrentExportName();

// Names the export running while it lives.
class ExportNameScope {
 public:
  explicit ExportNameScope(const char* export_name);
  ~ExportNameScope();
  ExportNameScope(const ExportNameScope&) = delete;
  ExportNameScope& operator=(const ExportNameScope&) = delete;

 private:
  const char* previous_;
};

// Runs an export's body; an exception becomes one line on standard error and
// the fallback result.
template <typename Result, typename Body>
Result GuardExport(const char* export_name, Result fallback, Body&& body) noexcept {
  ExportNameScope scope(export_name);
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
