// The exports of the command frame: the order list and administration
// addresses, the maker's pages, the About dialog and the library's folder.

#include <cstdio>
#include <string>

#include "exports/caller_buffer.h"
#include "services/command_steps.h"
#include "services/endpoints.h"
#include "services/shell.h"
#include "services/store.h"
#include "services/ui/command_frame.h"
#include "storefront/ui/about_form.h"
#include "zovcust.h"

namespace quillcart {
namespace {

// The callers give 512 bytes for addresses and folders.
constexpr std::size_t kPathBufferSize = 512;

enum class AddressKind { kOrderList, kAdminPage };

// The common road of ShowAccount, ShowOrders and ShowAdmin up to the
// address; empty when the command was dropped or there is no account.
std::string CommandAddress(AddressKind kind) {
  if (!BeginCommand()) return {};
  std::string account = CurrentAccountNumber();
  if (account.empty()) return {};
  return kind == AddressKind::kOrderList ? OrderListAddress(account) : AdminPageAddress(account);
}

bool OpenMakerPage(const char* export_name, const char* path) {
  return GuardExport(export_name, false, [path] {
    OpenInBrowser(MakerPage(path));
    return true;
  });
}

}  // namespace
}  // namespace quillcart

using namespace quillcart;

bool ShowAccount(void) {
  return GuardExport("ShowAccount", false, [] {
    std::string address = CommandAddress(AddressKind::kOrderList);
    if (address.empty()) return false;
    OpenInBrowser(address);
    return true;
  });
}

bool ShowOrders(char* url) {
  return GuardExport("ShowOrders", false, [url] {
    std::string address = CommandAddress(AddressKind::kOrderList);
    if (address.empty()) return false;
    // A stored endpoint too long for the caller's buffer must not overrun it.
    if (!CopyToCaller(address, url, kPathBufferSize)) {
      std::fprintf(stderr, "zovcust: ShowOrders: the order list address does not fit in %zu bytes\n",
                   kPathBufferSize);
      return false;
    }
    return true;
  });
}

bool ShowAdmin(void) {
  return GuardExport("ShowAdmin", false, [] {
    std::string address = CommandAddress(AddressKind::kAdminPage);
    if (address.empty()) return false;
    OpenInBrowser(address);
    return true;
  });
}

bool ShowSupport(void) { return OpenMakerPage("ShowSupport", "/web/support"); }

bool ShowGuide(void) { return OpenMakerPage("ShowGuide", "/web/tour"); }

bool ShowWeb(void) { return OpenMakerPage("ShowWeb", "/"); }

bool ShowAbout(void) {
  return GuardExport("ShowAbout", false, [] {
    if (!EnsureGui("ShowAbout")) return false;
    SetDialogParentWindow(FindDreamweaverFloater());
    TAboutForm form(nullptr);
    form.exec();
    return true;
  });
}

void GetDllPath(char* dir) {
  GuardExport("GetDllPath", 0, [dir] {
    // A folder too long for the caller's buffer gives the empty text.
    if (!CopyToCaller(ModuleFolder("zovcust"), dir, kPathBufferSize) && dir) dir[0] = '\0';
    return 0;
  });
}
