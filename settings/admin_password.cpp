/*
 * Asks for the administrator password and stores it in AdminPassword() only when the prompt is
 * confirmed.
 */
#include "settings/admin_password.h"

#include <string>

#include "services/prompts.h"

namespace quillcart {

bool AskAdminPassword(WindowHandle owner) {
  std::string typed;
  if (!Prompts().AskPassword(owner, typed)) return false;
  AdminPassword() = typed;
  return true;
}

}  // namespace quillcart
