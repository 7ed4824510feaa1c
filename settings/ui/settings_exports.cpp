// The store settings exports. Their dialogs come with the shipping, colours
// and security settings; until then each runs its entry steps and reports
// that no dialog ran.

#include <cstdint>

#include "services/store.h"
#include "services/ui/command_frame.h"
#include "storefront/zovcust.h"

using namespace quillcart;

int32_t ShowShipping(void) {
  return GuardExport("ShowShipping", int32_t{0}, [] {
    if (!BeginCommand()) return int32_t{0};
    if (CurrentAccountNumber().empty()) return int32_t{0};
    SetDialogParentWindow(FindDreamweaverFloater());
    return int32_t{0};
  });
}

int32_t ShowColors(void) {
  return GuardExport("ShowColors", int32_t{0}, [] {
    if (!BeginCommand()) return int32_t{0};
    if (CurrentAccountNumber().empty()) return int32_t{0};
    SetDialogParentWindow(FindDreamweaverFloater());
    return int32_t{0};
  });
}

int32_t ShowSecurity(void) {
  return GuardExport("ShowSecurity", int32_t{0}, [] {
    if (!BeginCommand()) return int32_t{0};
    if (CurrentAccountNumber().empty()) return int32_t{0};
    // The password prompt is owned by the active window; the security
    // dialog later by the floater.
    SetDialogParentWindow(ActiveWindow());
    return int32_t{0};
  });
}
