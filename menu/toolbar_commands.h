#pragma once

// Every command of the toolbar: the store buttons it inserts, the checkout
// page and order commands, the page conversion and the settings dialogs.
// The library's exports and the page editor come in from outside, so the
// commands run the same against the real ones and against fakes. Messages
// go through the prompt layer. Texts are Windows-1252.

#include <functional>
#include <span>
#include <string>

#include "automation/page_editor.h"

namespace quillcart {

// The exports of zovcust the toolbar calls, with their C signatures.
struct CartLibrary {
  std::function<bool(char* html, char* page)> show_purchase;
  std::function<bool(char* html, char* page)> show_view_shop;
  std::function<bool(char* html, char* page)> show_get_order;
  std::function<bool(char* url)> show_orders;
  std::function<bool(char* html)> get_checkout_form;
  std::function<bool(char* html, char* editor)> create_checkout_form;
  std::function<bool(char* html)> set_checkout_form;
  std::function<void(char* html, char* editor)> convert_html;
  // The dialogs that need nothing from the toolbar, by command.
  std::function<void()> show_admin, show_shipping, show_colors, show_security, show_support, show_web,
      show_about;
};

enum class StoreButton { kPurchase, kViewCart, kGetOrders };

// The component markup the toolbar inserts for a button: the button's HTML
// `html` between the page editor's component comments, with the preview
// picture that lies in `picture_folder` (no trailing separator).
std::string ToolbarComponentMarkup(StoreButton button, const std::string& picture_folder,
                                   const std::string& html);

enum class ToolbarCommand {
  kInsertPurchase,
  kInsertViewCart,
  kInsertGetOrders,
  kMerchantAccount,  // ShowAdmin
  kGettingStarted,
  kHelp,
  kWebSite,
  kAbout,
  kConvert,
  kSecurity,
  kShipping,
  kColors,
  kDownloadCheckout,
  kCreateCheckout,
  kUploadCheckout,
  kGetOrders,
};

// One item of a command menu; a null caption is a separator.
struct ToolbarMenuItem {
  const char* caption;
  ToolbarCommand command;
};

enum class ToolbarMenu { kMain, kOptions, kCheckout, kOrders };

// The items of a menu, top to bottom.
std::span<const ToolbarMenuItem> MenuItems(ToolbarMenu menu);

class ToolbarCommands {
 public:
  // `picture_folder`: where the component preview pictures lie.
  // `checkout_file`: where a downloaded checkout page is written.
  ToolbarCommands(const CartLibrary& library, PageEditor& editor, std::string picture_folder,
                  std::string checkout_file);

  void Run(ToolbarCommand command);

  // The commands with more to them than one export call.
  void InsertButton(StoreButton button);
  void GetOrders();
  void DownloadCheckoutForm();
  void CreateCheckoutForm();
  void UploadCheckoutForm();
  void ConvertToFrontPage();

 private:
  // The frame shared by upload and conversion; `upload` picks the texts and
  // the unsaved-changes test.
  void SavedPageCommand(bool upload);
  // A failed automation call: a message naming it; the command ends.
  void ReportAutomationFailure(const std::string& error);

  const CartLibrary& library_;
  PageEditor& editor_;
  std::string picture_folder_;
  std::string checkout_file_;
};

}  // namespace quillcart
