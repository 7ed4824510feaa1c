/*
 * Keeps the two window handles as file-local globals behind plain getters and setters, and the
 * administrator password as a function-local static handed out by reference.
 */
#include "services/library_state.h"

namespace quillcart {
namespace {
WindowHandle g_dialog_parent = nullptr;
WindowHandle g_message_owner = nullptr;
}  // namespace

WindowHandle DialogParentWindow() { return g_dialog_parent; }
void SetDialogParentWindow(WindowHandle window) { g_dialog_parent = window; }
WindowHandle MessageOwnerWindow() { return g_message_owner; }
void SetMessageOwnerWindow(WindowHandle window) { g_message_owner = window; }

std::string& AdminPassword() {
  // Created empty on first call; callers change it through the returned reference.
  static std::string password;
  return password;
}

}  // namespace quillcart
