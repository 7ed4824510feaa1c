// The exports of the three store buttons: each runs the command frame, opens
// its dialog over the button's model and hands the new HTML back in the
// caller's buffer.

#include <QWidget>

#include <cstring>
#include <memory>
#include <string>

#include "exports/caller_buffer.h"
#include "services/prompts.h"
#include "services/store.h"
#include "services/ui/command_frame.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_writer.h"
#include "storefront/store_button.h"
#include "storefront/ui/purchase_form.h"
#include "storefront/ui/store_button_forms.h"
#include "zovcust.h"

namespace quillcart {
namespace {

// The callers give 4,096 bytes for button HTML.
constexpr std::size_t kButtonBufferSize = 4096;

enum class Parent { kFloater, kActiveWindow };

// The HTML the caller handed in; a buffer without its NUL is read no further
// than its size.
std::string ButtonHtmlIn(const char* html) { return std::string(html, strnlen(html, kButtonBufferSize)); }

// Copies the new HTML into the caller's buffer. HTML that would not fit is
// refused with a message and the buffer keeps what it had.
bool ButtonHtmlOut(const std::string& html, char* buffer) {
  if (html.size() >= kButtonBufferSize) {
    ShowMessage("Warning",
                "The new button's HTML is " + std::to_string(html.size()) +
                    " characters long, but the page editor accepts at most " + std::to_string(kButtonBufferSize - 1) +
                    ". Your page was not changed. Shorten the descriptions, options or quantity discounts and "
                    "try again.",
                PromptIcon::kWarning);
    return false;
  }
  return CopyToCaller(html, buffer, kButtonBufferSize);
}

// The entry steps every button export shares up to its dialog: the GUI, the
// start of the command and the merchant account. Empty when the command
// must end.
std::string EnterButtonCommand(const char* export_name, char* html, Parent parent) {
  if (!html || !EnsureGui(export_name) || !BeginCommand()) return {};
  std::string account = CurrentAccountNumber();
  if (account.empty()) return {};
  SetDialogParentWindow(parent == Parent::kFloater ? FindDreamweaverFloater() : ActiveWindow());
  return account;
}

QWidget* DialogParent() { return static_cast<QWidget*>(DialogParentWindow()); }

template <typename Form, typename Button, typename Write>
bool RunStoreButton(const char* export_name, char* html, char* page, Parent parent, Write write) {
  std::string account = EnterButtonCommand(export_name, html, parent);
  if (account.empty()) return false;
  Form form(DialogParent());
  std::string text = ButtonHtmlIn(html);
  if (text.empty()) text = SkeletonForm(account);
  Button button(text, page ? page : "");
  form.Fill(button.caption, button.image, button.page_location);
  if (form.exec() != QDialog::Accepted) return false;
  button.caption = form.caption();
  button.image = form.image();
  write(button, text);
  return ButtonHtmlOut(text, html);
}

}  // namespace
}  // namespace quillcart

using namespace quillcart;

bool ShowPurchase(char* html, char* page) {
  return GuardExport("ShowPurchase", false, [html, page] {
    std::string account = EnterButtonCommand("ShowPurchase", html, Parent::kFloater);
    if (account.empty()) return false;
    TPurchaseForm form(DialogParent());
    std::string text = ButtonHtmlIn(html);
    if (text.empty()) text = SkeletonForm(account);
    auto button = std::make_unique<PurchaseButton>(text, page ? page : "");
    form.Fill(*button);
    if (form.exec() != QDialog::Accepted) return false;
    form.ReadBack(*button);
    // The dialog refuses such fields; a model that still holds one is never
    // written, so the page keeps a button its reader can read.
    const std::string broken = FieldBreakingMarkup(*button);
    if (!broken.empty()) {
      ShowMessage("Warning", BreaksMarkupMessage(broken) + " Your page was not changed.", PromptIcon::kWarning);
      return false;
    }
    if (!WritePurchaseButton(*button, text)) return false;
    return ButtonHtmlOut(text, html);
  });
}

bool ShowGetOrder(char* html, char* page) {
  return GuardExport("ShowGetOrder", false, [html, page] {
    return RunStoreButton<TGetOrdersForm, GetOrderButton>("ShowGetOrder", html, page, Parent::kActiveWindow,
                                                          WriteGetOrderButton);
  });
}

bool ShowViewShop(char* html, char* page) {
  return GuardExport("ShowViewShop", false, [html, page] {
    return RunStoreButton<TShopForm, ViewShopButton>("ShowViewShop", html, page, Parent::kFloater,
                                                     WriteViewShopButton);
  });
}
