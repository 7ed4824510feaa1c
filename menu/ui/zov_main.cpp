// zov: the floating toolbar over the page editor. Its commands call the
// library's exports and drive the editor over the session bus.

#include <QApplication>

#include "automation/dbus_page_editor.h"
#include "automation/ui/widget_driver.h"
#include "menu/page_files.h"
#include "menu/toolbar_commands.h"
#include "menu/ui/toolbar_window.h"
#include "services/library_state.h"
#include "services/shell.h"
#include "services/ui/command_frame.h"
#include "zovcust.h"

namespace {

quillcart::CartLibrary ExportedLibrary() {
  quillcart::CartLibrary library;
  library.show_purchase = &ShowPurchase;
  library.show_view_shop = &ShowViewShop;
  library.show_get_order = &ShowGetOrder;
  library.show_orders = &ShowOrders;
  library.get_checkout_form = &GetCheckoutForm;
  library.create_checkout_form = &CreateCheckoutForm;
  library.set_checkout_form = &SetCheckoutForm;
  library.convert_html = &ConvertHTML;
  library.show_admin = [] { ShowAdmin(); };
  library.show_shipping = [] { ShowShipping(); };
  library.show_colors = [] { ShowColors(); };
  library.show_security = [] { ShowSecurity(); };
  library.show_support = [] { ShowSupport(); };
  library.show_web = [] { ShowWeb(); };
  library.show_about = [] { ShowAbout(); };
  return library;
}

// The preview pictures lie beside the library; the folder without its
// trailing separator, as the component markup wants it.
std::string PictureFolder() {
  std::string folder = quillcart::ModuleFolder("zovcust");
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

int main() {
  // Brings up the application, or says in one line that there is no
  // display instead of letting Qt end the program.
  if (!quillcart::EnsureGui("zov")) return 1;
  QApplication::setApplicationName("Quillcart");

  quillcart::CartLibrary library = ExportedLibrary();
  quillcart::DbusPageEditor editor;
  quillcart::ToolbarCommands commands(library, editor, PictureFolder(), quillcart::CheckoutFilePath());
  quillcart::TToolbar toolbar(commands);
  quillcart::SetMessageOwnerWindow(&toolbar);
  toolbar.RestorePosition();
  toolbar.show();
  quillcart::StartWidgetDriverIfAsked(QCoreApplication::instance());
  int result = QApplication::exec();
  quillcart::SetMessageOwnerWindow(nullptr);
  return result;
}
