// The store settings exports: each runs the command frame and its dialog.

#include <QWidget>

#include <cstdint>

#include "services/store.h"
#include "services/ui/command_frame.h"
#include "settings/admin_password.h"
#include "settings/ui/security_form.h"
#include "settings/ui/shipping_form.h"
#include "settings/ui/style_form.h"
#include "zovcust.h"

using namespace quillcart;

// Returns 1 only when the shipping dialog is accepted. A dropped command, an empty account number,
// a failed GUI check or a cancelled dialog all return 0. The parent window is set before the form
// is built because the form takes DialogParentWindow() as its parent.
int32_t ShowShipping(void) {
  return GuardExport("ShowShipping", int32_t{0}, [] {
    if (!BeginCommand()) return int32_t{0};
    if (CurrentAccountNumber().empty()) return int32_t{0};
    SetDialogParentWindow(FindDreamweaverFloater());
    if (!EnsureGui("ShowShipping")) return int32_t{0};
    TShipping form(static_cast<QWidget*>(DialogParentWindow()));
    return form.exec() == QDialog::Accepted ? int32_t{1} : int32_t{0};
  });
}

// The dialog's exec() result is passed through as it is, not folded to 1 or 0 as ShowShipping
// does.
int32_t ShowColors(void) {
  return GuardExport("ShowColors", int32_t{0}, [] {
    if (!BeginCommand()) return int32_t{0};
    if (CurrentAccountNumber().empty()) return int32_t{0};
    SetDialogParentWindow(FindDreamweaverFloater());
    if (!EnsureGui("ShowColors")) return int32_t{0};
    TStyleForm form(static_cast<QWidget*>(DialogParentWindow()));
    return static_cast<int32_t>(form.exec());
  });
}

int32_t ShowSecurity(void) {
  return GuardExport("ShowSecurity", int32_t{0}, [] {
    if (!BeginCommand()) return int32_t{0};
    if (CurrentAccountNumber().empty()) return int32_t{0};
    // The password prompt is owned by the active window; the security
    // dialog by the floater.
    SetDialogParentWindow(ActiveWindow());
    if (!EnsureGui("ShowSecurity")) return int32_t{0};
    // When the admin password is refused, the call returns 0 and the security form is never built.
    if (!AskAdminPassword(DialogParentWindow())) return int32_t{0};
    // The parent is switched back to the floater before the form is constructed, because the form
    // reads DialogParentWindow() when it is built.
    SetDialogParentWindow(FindDreamweaverFloater());
    TSecurityForm form(static_cast<QWidget*>(DialogParentWindow()));
    return static_cast<int32_t>(form.exec());
  });
}
