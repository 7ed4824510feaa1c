// The checkout page exports: the generator's dialog and the download and
// upload of the page held in the merchant account.

#include <QWidget>

#include <string>

#include "checkout/checkout_page.h"
#include "checkout/checkout_transfer.h"
#include "checkout/ui/checkout_form.h"
#include "exports/caller_buffer.h"
#include "services/prompts.h"
#include "services/store.h"
#include "services/ui/command_frame.h"
#include "storefront/page_convert.h"
#include "zovcust.h"

using namespace quillcart;

bool GetCheckoutForm(char* html) {
  return GuardExport("GetCheckoutForm", false, [html] {
    if (!html) return false;
    // The caller tells success by the buffer's text: empty it first.
    html[0] = '\0';
    SetDialogParentWindow(FindDreamweaverFloater());
    if (!EnsureGui("GetCheckoutForm") || !BeginCommand()) return false;
    // Without an account the download ends quietly with an empty page.
    const std::string account = CurrentAccountNumber();
    if (account.empty()) return true;
    const std::string page = DownloadCheckoutPage(account, kPageBufferSize);
    CopyToCaller(page, html, kPageBufferSize);
    return true;
  });
}

bool SetCheckoutForm(char* html) {
  return GuardExport("SetCheckoutForm", false, [html] {
    if (!html || !EnsureGui("SetCheckoutForm") || !BeginCommand()) return false;
    const std::string account = CurrentAccountNumber();
    if (account.empty()) return false;
    return UploadCheckoutPage(account, html);
  });
}

bool CreateCheckoutForm(char* html, char* editor) {
  return GuardExport("CreateCheckoutForm", false, [html, editor] {
    if (!html || !EnsureGui("CreateCheckoutForm") || !BeginCommand()) return false;
    if (CurrentAccountNumber().empty()) return false;
    SetDialogParentWindow(FindDreamweaverFloater());
    TCheckoutForm form(static_cast<QWidget*>(DialogParentWindow()));
    form.setEditor(editor ? editor : "");
    if (form.exec() != QDialog::Accepted) return false;
    const std::string& page = form.page();
    // The caller's buffer is fixed: a page that does not fit is refused
    // whole and the buffer keeps what it had.
    if (page.size() >= kNewCheckoutPageBufferSize) {
      ShowMessage("Error",
                  "The new Checkout Form is " + std::to_string(page.size()) +
                      " characters long, but the page editor accepts at most " +
                      std::to_string(kNewCheckoutPageBufferSize - 1) +
                      ".  Your page was not changed.  Please check your merchant name and order address in the "
                      "Quillcart settings.",
                  PromptIcon::kError);
      return false;
    }
    return CopyToCaller(page, html, kNewCheckoutPageBufferSize);
  });
}
