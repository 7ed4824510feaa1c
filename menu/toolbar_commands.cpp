/*
 * Maps the toolbar's commands and menus onto the cart library's exports and the page editor. A
 * command fills NUL-filled buffers it owns, calls an export (skipped when that std::function is
 * empty), then hands the text to the editor. The editor either inserts wrapped button markup or
 * opens the checkout page. Alternatively, the current saved page is copied to a private temporary
 * file and read back for the library to upload or convert. Failures end in a message box, and
 * editor failures show the editor's own error text.
 */
#include "menu/toolbar_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "menu/page_files.h"
#include "services/command_steps.h"
#include "services/prompts.h"
#include "services/shell.h"
#include "services/text_ops.h"
#include "storefront/page_convert.h"

namespace quillcart {
namespace {

// Byte sizes of the output buffers given to the exports, terminator included. The CartLibrary
// signatures pass only pointers, so each size is all the room an export has.
constexpr std::size_t kButtonBufferSize = 4096;
constexpr std::size_t kAddressBufferSize = 512;
constexpr std::size_t kNewCheckoutBufferSize = 100000;

// The page location the toolbar gives the button dialogs: it knows no page.
constexpr char kNoPage[] = "c:\\";

// A caller-owned, NUL-filled buffer of the size an export expects.
class ExportBuffer {
 public:
  // At most size - 1 bytes are copied, so the last byte stays NUL: ExportBuffer(3, "fp") holds
  // 'f', 'p', '\0'.
  explicit ExportBuffer(std::size_t size, const std::string& text = {}) : bytes_(size, '\0') {
    std::memcpy(bytes_.data(), text.data(), std::min(text.size(), size - 1));
  }
  char* data() { return bytes_.data(); }
  // The text up to the first NUL; never past the buffer.
  std::string text() const { return std::string(bytes_.data(), strnlen(bytes_.data(), bytes_.size())); }

 private:
  std::vector<char> bytes_;
};

// A null caption is a separator; its command only fills the field. Several captions share one
// command, for example "Tax Settings" runs kMerchantAccount like the account items.
constexpr ToolbarMenuItem kMainMenu[] = {
    {"Access your Merchant Account", ToolbarCommand::kMerchantAccount},
    {nullptr, ToolbarCommand::kMerchantAccount},
    {"Getting Started", ToolbarCommand::kGettingStarted},
    {"Help", ToolbarCommand::kHelp},
    {"ZOV Web Site", ToolbarCommand::kWebSite},
    {"About Quillcart", ToolbarCommand::kAbout},
    {"Convert to FrontPage", ToolbarCommand::kConvert},
    {"Security Settings", ToolbarCommand::kSecurity},
};

constexpr ToolbarMenuItem kOptionsMenu[] = {
    {"General Account Settings", ToolbarCommand::kMerchantAccount},
    {nullptr, ToolbarCommand::kMerchantAccount},
    {"Shipping Settings", ToolbarCommand::kShipping},
    {"Tax Settings", ToolbarCommand::kMerchantAccount},
    {"Discounts and Handling", ToolbarCommand::kShipping},
    {"Shopping Cart Colors", ToolbarCommand::kColors},
};

constexpr ToolbarMenuItem kCheckoutMenu[] = {
    {"Download Existing Checkout Form from ZOV Network for editing", ToolbarCommand::kDownloadCheckout},
    {"Create New Checkout Form", ToolbarCommand::kCreateCheckout},
    {nullptr, ToolbarCommand::kDownloadCheckout},
    {"Upload Checkout Form to ZOV Network", ToolbarCommand::kUploadCheckout},
};

constexpr ToolbarMenuItem kOrdersMenu[] = {
    {"Get My Orders From the ZOV Network", ToolbarCommand::kGetOrders},
    {nullptr, ToolbarCommand::kGetOrders},
    {"Insert Get Orders Button into Page", ToolbarCommand::kInsertGetOrders},
};

// An export left empty is skipped, so the command does nothing and shows no message.
void Call(const std::function<void()>& export_call) {
  if (export_call) export_call();
}

}  // namespace

std::string ToolbarComponentMarkup(StoreButton button, const std::string& picture_folder,
                                   const std::string& html) {
  // The escaped folder sits inside an attribute whose value is itself escaped markup, &lt;img ...
  // src=&quot;...&quot;&gt;, so the folder is escaped once here.
  const std::string folder = HtmlEscape(picture_folder);
  auto preview = [&](const char* picture) {
    return "PREVIEW=\"&lt;img border=0 src=&quot;" + folder + "/" + picture + "&quot;&gt;\"";
  };
  switch (button) {
    case StoreButton::kPurchase:
      // For folder "/p" this gives: bot="zovpur", then CLIENTSIDE startspan, then PREVIEW with
      // src=&quot;/p/zovpurchase.gif&quot;, then CRLF, the html and the endspan comment. View-cart
      // puts startspan before CLIENTSIDE and has no CRLF.
      return "<!--webbot bot=\"zovpur\" CLIENTSIDE startspan " + preview("zovpurchase.gif") + " -->\r\n" + html +
             "<!--webbot bot=\"zovpur\" endspan -->";
    case StoreButton::kViewCart:
      return "<!--webbot bot=\"zovshop\" startspan CLIENTSIDE " + preview("zovshopcart.gif") + " -->" + html +
             "<!--webbot bot=\"zovshop\" endspan -->";
    case StoreButton::kGetOrders:
      return "<!--webbot bot=\"zovgetorder\" startspan CLIENTSIDE " + preview("zovgetorders.gif") + " -->\r\n" +
             html + "<!--webbot bot=\"zovgetorder\" endspan -->";
  }
  // Reached only for a value outside the enum; the result is empty markup.
  return {};
}

std::span<const ToolbarMenuItem> MenuItems(ToolbarMenu menu) {
  switch (menu) {
    case ToolbarMenu::kMain: return kMainMenu;
    case ToolbarMenu::kOptions: return kOptionsMenu;
    case ToolbarMenu::kCheckout: return kCheckoutMenu;
    case ToolbarMenu::kOrders: return kOrdersMenu;
  }
  // Likewise, an unknown menu gives no items.
  return {};
}

ToolbarCommands::ToolbarCommands(const CartLibrary& library, PageEditor& editor, std::string picture_folder,
                                 std::string checkout_file)
    : library_(library),
      editor_(editor),
      picture_folder_(std::move(picture_folder)),
      checkout_file_(std::move(checkout_file)) {}

// Commands backed by a single dialog export go through Call. kGettingStarted opens the tutorial
// page with dreamweaver_running set to false.
void ToolbarCommands::Run(ToolbarCommand command) {
  switch (command) {
    case ToolbarCommand::kInsertPurchase: return InsertButton(StoreButton::kPurchase);
    case ToolbarCommand::kInsertViewCart: return InsertButton(StoreButton::kViewCart);
    case ToolbarCommand::kInsertGetOrders: return InsertButton(StoreButton::kGetOrders);
    case ToolbarCommand::kMerchantAccount: return Call(library_.show_admin);
    case ToolbarCommand::kGettingStarted: OpenInBrowser(TutorialPage(/*dreamweaver_running=*/false)); return;
    case ToolbarCommand::kHelp: return Call(library_.show_support);
    case ToolbarCommand::kWebSite: return Call(library_.show_web);
    case ToolbarCommand::kAbout: return Call(library_.show_about);
    case ToolbarCommand::kConvert: return ConvertToFrontPage();
    case ToolbarCommand::kSecurity: return Call(library_.show_security);
    case ToolbarCommand::kShipping: return Call(library_.show_shipping);
    case ToolbarCommand::kColors: return Call(library_.show_colors);
    case ToolbarCommand::kDownloadCheckout: return DownloadCheckoutForm();
    case ToolbarCommand::kCreateCheckout: return CreateCheckoutForm();
    case ToolbarCommand::kUploadCheckout: return UploadCheckoutForm();
    case ToolbarCommand::kGetOrders: return GetOrders();
  }
}

void ToolbarCommands::ReportAutomationFailure(const std::string& error) {
  ShowMessage("Quillcart Error", error, PromptIcon::kError);
}

void ToolbarCommands::InsertButton(StoreButton button) {
  // Any button other than purchase or view-cart uses show_get_order.
  const auto& show = button == StoreButton::kPurchase   ? library_.show_purchase
                     : button == StoreButton::kViewCart ? library_.show_view_shop
                                                        : library_.show_get_order;
  ExportBuffer html(kButtonBufferSize);
  // The page location buffer is sized exactly for kNoPage and its NUL.
  ExportBuffer page(sizeof kNoPage, kNoPage);
  // A missing export or a false return inserts nothing and shows no message.
  if (!show || !show(html.data(), page.data())) return;
  std::string error;
  if (!editor_.InsertIntoPage(ToolbarComponentMarkup(button, picture_folder_, html.text()), error))
    ReportAutomationFailure(error);
}

void ToolbarCommands::GetOrders() {
  ExportBuffer url(kAddressBufferSize);
  // The address is opened only when the export returns true; otherwise the command ends silently.
  if (library_.show_orders && library_.show_orders(url.data())) OpenInBrowser(url.text());
}

void ToolbarCommands::DownloadCheckoutForm() {
  ExportBuffer html(kPageBufferSize);
  // A missing export leaves the buffer empty, which the next test treats like a failed download.
  if (library_.get_checkout_form) library_.get_checkout_form(html.data());
  std::string text = html.text();
  // A failed download leaves the buffer empty: keep the page already there
  // rather than replace it with nothing.
  if (text.empty() && !checkout_file_.empty() && access(checkout_file_.c_str(), F_OK) == 0) return;
  // CreateFoldersOf returns true on failure, hence no negation. When no file exists yet, an empty
  // download is still written and opened as an empty page.
  if (checkout_file_.empty() || CreateFoldersOf(checkout_file_) || WriteTextFile(checkout_file_, text) != 0) {
    ShowMessage("Quillcart Error", "Error creating Checkout File", PromptIcon::kWarning);
    return;
  }
  std::string error;
  if (!editor_.OpenInEditor(checkout_file_, error)) ReportAutomationFailure(error);
}

void ToolbarCommands::CreateCheckoutForm() {
  ExportBuffer html(kNewCheckoutBufferSize);
  // Exactly 3 bytes hold "fp" and its terminator.
  ExportBuffer editor_name(3, "fp");
  if (!library_.create_checkout_form || !library_.create_checkout_form(html.data(), editor_name.data())) return;
  std::string error;
  // The form is inserted only after a new page opened; if NewEditorPage fails, its error is the
  // one reported.
  if (!editor_.NewEditorPage(error) || !editor_.InsertIntoPage(html.text(), error)) ReportAutomationFailure(error);
}

void ToolbarCommands::UploadCheckoutForm() { SavedPageCommand(/*upload=*/true); }

void ToolbarCommands::ConvertToFrontPage() { SavedPageCommand(/*upload=*/false); }

void ToolbarCommands::SavedPageCommand(bool upload) {
  const char* save_warning = upload ? "You must first save your changes before uploading this form to your account."
                                    : "You must first save your changes before converting this file.";
  const char* failure =
      upload ? "Unable to create Checkout Form for Uploading." : "Unable to create temporary HTML file.";
  const char* temporary_name = upload ? "/checkout.tmp" : "/convert.tmp";

  std::string error;
  std::string url;
  if (!editor_.CurrentPageUrl(url, error)) {
    ReportAutomationFailure(error);
    return;
  }
  // This stays true on the save-warning and temporary-folder branches too, so those paths also end
  // with the `failure` message after their own.
  bool failed = true;
  std::string folder;
  // A "unsaved:" address has never been saved. Upload also refuses a page with unsaved changes,
  // while conversion goes ahead with it.
  if (url.rfind("unsaved:", 0) == 0 || (upload && editor_.PageHasUnsavedChanges(url))) {
    ShowMessage("ZOV Warning", save_warning);
  } else if (!PrivateTempFolder(folder)) {
    ShowMessage("ZOV Error", "Error finding temporary storage.");
  } else {
    std::string path = folder + temporary_name;
    std::string text;
    // Any file already at the temporary path is removed before the editor copies the page there.
    if (!CreateFoldersOf(path)) {
      unlink(path.c_str());
      if (!editor_.CopyPageToFile(url, path, error)) {
        ReportAutomationFailure(error);
        return;
      }
      // The page must fit the library's page buffer with its terminator; a
      // longer one is refused whole, never cut.
      const int status = ReadTextFile(path, text, upload ? 0 : kPageBufferSize);
      // For conversion the limit is kPageBufferSize, so the longest page accepted is
      // kPageBufferSize - 1 bytes, the figure the message shows.
      if (status == EFBIG) {
        ShowPageTooLong(kPageBufferSize - 1);
        return;
      }
      // A read error other than EFBIG leaves `failed` set, so the command ends with the failure
      // message.
      if (status == 0) {
        if (upload) {
          // Upload sizes its buffer to the page plus its terminator, so a page of any length fits.
          ExportBuffer page(text.size() + 1, text);
          if (library_.set_checkout_form) library_.set_checkout_form(page.data());
        } else {
          // The converted text is read back from this same buffer, so the result is bounded by
          // kPageBufferSize too.
          ExportBuffer page(kPageBufferSize, text);
          ExportBuffer editor_name(3, "fp");
          if (library_.convert_html) library_.convert_html(page.data(), editor_name.data());
          std::string converted = page.text();
          // An empty conversion result opens no page and is not reported as an error.
          if (!converted.empty() && (!editor_.NewEditorPage(error) || !editor_.InsertIntoPage(converted, error))) {
            ReportAutomationFailure(error);
            return;
          }
        }
        failed = false;
      }
    }
  }
  if (failed) ShowMessage("Zov Error", failure);
}

}  // namespace quillcart
