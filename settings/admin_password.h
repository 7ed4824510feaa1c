#pragma once

// The administrator password prompt that every upload to the merchant
// account runs before it posts.

#include "services/library_state.h"

namespace quillcart {

// Shows the password prompt (TPasswordForm on the Qt side) over `owner`.
// True when the merchant confirmed it with Ok: AdminPassword() then holds
// the typed text. False (cancelled, closed, or no GUI) leaves
// AdminPassword() as it was. The password is never written anywhere.
bool AskAdminPassword(WindowHandle owner = MessageOwnerWindow());

}  // namespace quillcart
