// The checkout page exports. The transfer and the generator come with the
// checkout form; until then each runs its entry steps and returns false.

#include <string>

#include "services/store.h"
#include "services/ui/command_frame.h"
#include "storefront/zovcust.h"

using namespace quillcart;

bool GetCheckoutForm(char* html) {
  return GuardExport("GetCheckoutForm", false, [html] {
    // The caller tells success by the buffer's text: empty it first.
    if (html) html[0] = '\0';
    SetDialogParentWindow(FindDreamweaverFloater());
    if (!BeginCommand()) return false;
    // Without an account the download ends quietly with an empty page.
    if (CurrentAccountNumber().empty()) return true;
    return false;
  });
}

bool SetCheckoutForm(char* html) {
  return GuardExport("SetCheckoutForm", false, [] {
    if (!BeginCommand()) return false;
    if (CurrentAccountNumber().empty()) return false;
    return false;
  });
}

bool CreateCheckoutForm(char* html, char* editor) {
  return GuardExport("CreateCheckoutForm", false, [] {
    if (!BeginCommand()) return false;
    if (CurrentAccountNumber().empty()) return false;
    SetDialogParentWindow(FindDreamweaverFloater());
    return false;
  });
}
