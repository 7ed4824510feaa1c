#pragma once

// The library-wide items that outlive a command: the window that parents the
// dialog being run, the window that owns message boxes, and the
// administrator password. One instance per process; one command at a time.

#include <string>

namespace quillcart {

// An opaque window: a QWidget* on the dialog side, null for none.
using WindowHandle = void*;

WindowHandle DialogParentWindow();
void SetDialogParentWindow(WindowHandle window);

WindowHandle MessageOwnerWindow();
void SetMessageOwnerWindow(WindowHandle window);

// Empty when the library is loaded; kept only in memory.
std::string& AdminPassword();

}  // namespace quillcart
