// render_dialogs: draws every dialog of the library on the offscreen
// platform and writes one PNG per dialog (and per page) for review of the
// look:   render_dialogs [OUTPUT_FOLDER]   (default out/dialogs)
//
// It runs against a throwaway configuration store with a sample merchant
// account, so nothing of the user's store is read or written.

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QDir>
#include <QLocale>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checkout/ui/checkout_form.h"
#include "installer/ui/setup_windows.h"
#include "services/account.h"
#include "services/store.h"
#include "services/ui/password_form.h"
#include "services/ui/tutorial_form.h"
#include "settings/shipping_settings.h"
#include "settings/shop_colors.h"
#include "settings/ui/security_form.h"
#include "settings/ui/shipping_form.h"
#include "settings/ui/style_form.h"
#include "storefront/purchase_button.h"
#include "storefront/ui/about_form.h"
#include "storefront/ui/purchase_form.h"
#include "storefront/ui/store_button_forms.h"

namespace {

using namespace quillcart;

// One entry per output; main uses part when it is set, else page, else the dialog's first
// QTabWidget, else a single picture of the whole dialog.
struct DialogShot {
  const char* file;  // without ".png"; pages get "_1", "_2", ...
  // Builds the dialog fresh for each entry; several builders first write values to the store, and
  // those values stay there for the entries that follow.
  std::function<std::unique_ptr<QWidget>()> make;
  // Shows page i of a dialog whose pages are not tabs; false past the last.
  std::function<bool(QWidget*, int)> page = nullptr;
  // A window the dialog owns, drawn in its place (shown by this function).
  std::function<QWidget*(QWidget*)> part = nullptr;
};

// The shipping dialog's six methods, then its two global pages.
bool ShowShippingPage(QWidget* dialog, int i) {
  // Pages 0 to 5 select row i of the method list, 6 and 7 click a button, and 8 ends the run, so
  // this dialog gives eight files, _1 to _8.
  if (i < 6) {
    dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(i);
    return true;
  }
  const char* buttons[] = {"HandlingButton", "DiscountButton"};
  // Checked before indexing, so buttons[i - 6] only ever sees 0 or 1; for example i = 7 clicks
  // DiscountButton.
  if (i >= 8) return false;
  dialog->findChild<QAbstractButton*>(QString::fromLatin1(buttons[i - 6]))->click();
  return true;
}

using S = ShippingSetting;
// Turns a setting into the std::string key that WriteAccountValues takes.
std::string Name(ShippingSetting setting) { return StoredName(setting); }

// A button with every field set, so the purchase form shows each of its controls filled, unlike
// the default-built PurchaseButton used for purchase_form_new.
PurchaseButton SampleProduct() {
  PurchaseButton button;
  button.page_location = "file:///C|/My Webs/index.htm";
  button.sku = "MUG-BLUE-12";
  button.description = "Blue coffee mug, 12 oz";
  button.price = 12.5;
  button.weight = 1.25;
  button.caption = "Add To Shopping Cart";
  button.quantity_lock = 6;
  button.quantity_box = true;
  button.personal_message = "Engraving text:";
  button.message_columns = 30;
  button.message_rows = 2;
  button.continue_shopping = "http://www.example.com/catalog.htm";
  button.quantity_discount = true;
  button.quantity_discounts = "10-11.5;25-10;100-8.75;";
  button.AddOption("Size", "Small", 0);
  button.AddOption("Size", "Large", 2);
  button.AddOption("Colour", "Blue", 0);
  button.AddOption("Colour", "Red", -1);
  return button;
}

// Throwaway files of this run, in the temporary folder.
std::filesystem::path ThrowawayPath(const std::string& suffix) {
  // For example process 4321 with ".db" gives quillcart-render-4321.db in the temporary folder;
  // the same suffix gives the same path for the whole run, which is how main finds the setup
  // folder again to remove it.
  return std::filesystem::temp_directory_path() / ("quillcart-render-" + std::to_string(::getpid()) + suffix);
}

// A machine for setup's installing window in a throwaway folder: a medium
// and an editor host recorded there, so the window runs to its end.
setup::SetupFolders SetupMachine() {
  const std::filesystem::path root = ThrowawayPath("-setup");
  setup::SetupFolders folders{(root / "fp").string(), (root / "shared").string(), (root / "records").string()};
  // Only the medium and records folders are made here; each install file written into fp holds
  // just its own name as content.
  std::filesystem::create_directories(folders.medium);
  std::filesystem::create_directories(folders.records_folder);
  for (const setup::InstallFile& file : setup::InstallFiles()) std::ofstream(root / "fp" / file.name) << file.name;
  // The INI file's [Components] section maps the editor component to a path under root/editor.
  std::ofstream(root / "records" / "components.ini")
      << "[Components]\n" << setup::kFrontPage2002Component << "=" << (root / "editor" / "quillcart-editor").string()
      << "\n";
  return folders;
}

// The entries run in this order against one store, so an entry that writes nothing of its own sees
// whatever the entries before it left.
std::vector<DialogShot> Shots() {
  return {
      {"purchase_form",
       [] {
         auto form = std::make_unique<TPurchaseForm>(nullptr);
         form->Fill(SampleProduct());
         return std::unique_ptr<QWidget>(std::move(form));
       }},
      {"purchase_form_new",
       [] {
         auto form = std::make_unique<TPurchaseForm>(nullptr);
         form->Fill(PurchaseButton());
         return std::unique_ptr<QWidget>(std::move(form));
       }},
      {"get_orders_form",
       [] {
         auto form = std::make_unique<TGetOrdersForm>(nullptr);
         form->Fill("", false, "c:\\");
         return std::unique_ptr<QWidget>(std::move(form));
       }},
      {"shop_form",
       [] {
         auto form = std::make_unique<TShopForm>(nullptr);
         form->Fill("http://www.example.com/images/cart.gif", true, "file:///C|/My Webs/index.htm");
         return std::unique_ptr<QWidget>(std::move(form));
       }},
      {"checkout_form", [] { return std::unique_ptr<QWidget>(std::make_unique<TCheckoutForm>(nullptr)); }},
      {"about_form", [] { return std::unique_ptr<QWidget>(std::make_unique<TAboutForm>(nullptr)); }},
      {"tutorial_form", [] { return std::unique_ptr<QWidget>(std::make_unique<TTutorialForm>(nullptr)); }},
      {"style_form",
       [] {
         // A merchant who coloured the title bar and the sub total line.
         ShopColors colors = UnsetShopColors();
         colors[5] = 0x336600;
         colors[9] = 0xCCEEFF;
         // Stored before the form is built, so the form finds a merchant with these two colours in
         // the store.
         WriteAccountValue(kShopColorsValueName, ShopColorsText(colors));
         return std::unique_ptr<QWidget>(std::make_unique<TStyleForm>(nullptr));
       }},
      {"security_form",
       [] {
         auto form = std::make_unique<TSecurityForm>(nullptr);
         SecurityRecord record;
         record.level = "encrypt";
         record.urlpath = "http://www.example.com/shop/";
         form->ShowRecord(record);
         return std::unique_ptr<QWidget>(std::move(form));
       }},
      {"shipping",
       [] {
         // These chart and rate values also serve rate_window, the next entry, which writes
         // nothing itself.
         WriteAccountValues({{Name(S::kRateChart), ";0-5;10-7.5;25-9.95;\n"},
                             {Name(S::kChartNames), "Ground\r\nAir\r\n"},
                             {Name(S::kNamedCharts), "Ground;0-5;10-7.5;\nAir;0-12;\n"},
                             {Name(S::kBaseRates), "Standard = $4;\r\nExpress = $9.5;\r\n"},
                             {Name(S::kUnitRate), "1.25"}});
         return std::unique_ptr<QWidget>(std::make_unique<TShipping>(nullptr));
       },
       ShowShippingPage},
      {"rate_window", [] { return std::unique_ptr<QWidget>(std::make_unique<TShipping>(nullptr)); }, nullptr,
       [](QWidget* shipping) -> QWidget* {
         // The shipping dialog is built but never shown; only its rate window is prepared, shown
         // and handed back to be saved.
         auto* window = shipping->findChild<TRateWindow*>();
         window->Prepare();
         window->show();
         return window;
       }},
      {"shipping_all_on",
       [] {
         // Every global setting on, with kinds that change the labels.
         WriteAccountValues({{Name(S::kMethod), "1"},
                             {Name(S::kCompareType), "2"},
                             {Name(S::kBaseRate), "3"},
                             {Name(S::kMinimumCharge), "10"},
                             {Name(S::kChartComparison), "1"},
                             {Name(S::kUpsPostalCode), "12345"},
                             {Name(S::kUpsPickup), "2"},
                             {Name(S::kUpsServices), "0;1;0;1;0;1;0;1;0;1;0;"},
                             {Name(S::kMinimumEnabled), "1"},
                             {Name(S::kMinimumComparison), "1"},
                             {Name(S::kDiscountEnabled), "1"},
                             {Name(S::kDiscountType), "1"},
                             {Name(S::kDiscountComparison), "2"},
                             {Name(S::kHandlingEnabled), "1"},
                             {Name(S::kHandlingKind), "3"},
                             {Name(S::kInsuranceEnabled), "1"},
                             {Name(S::kInsuranceKind), "1"}});
         // These values stay in the store for rate_window_weight, the next entry.
         return std::unique_ptr<QWidget>(std::make_unique<TShipping>(nullptr));
       },
       ShowShippingPage},
      {"rate_window_weight", [] { return std::unique_ptr<QWidget>(std::make_unique<TShipping>(nullptr)); }, nullptr,
       [](QWidget* shipping) -> QWidget* {
         shipping->show();  // loads the stored comparison
         auto* window = shipping->findChild<TRateWindow*>();
         window->Prepare();
         window->show();
         return window;
       }},
      {"password_form", [] { return std::unique_ptr<QWidget>(std::make_unique<TPasswordForm>(nullptr)); }},
      {"setup_welcome", [] { return std::unique_ptr<QWidget>(std::make_unique<setup::TWelcome>(nullptr)); }},
      {"setup_notice", [] { return std::unique_ptr<QWidget>(std::make_unique<setup::TNotice>(nullptr)); }},
      {"setup_installing",
       [] { return std::unique_ptr<QWidget>(std::make_unique<setup::TInstalling>(SetupMachine(), nullptr)); }},
      {"setup_complete", [] { return std::unique_ptr<QWidget>(std::make_unique<setup::TComplete>(nullptr)); }},
      {"setup_dreamweaver", [] { return std::unique_ptr<QWidget>(std::make_unique<setup::TDreamweaver>(nullptr)); }},
  };
}

// processEvents lets pending layout and paint events run before grab() renders the widget; success
// prints the path on standard output, failure names it on standard error.
bool Save(QWidget* widget, const QString& path) {
  QApplication::processEvents();
  if (widget->grab().save(path, "PNG")) {
    std::printf("%s\n", qPrintable(path));
    return true;
  }
  std::fprintf(stderr, "render_dialogs: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication exists, since the platform plugin is chosen when it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::filesystem::path store = ThrowawayPath(".db");
  // Points the store at the throwaway path before any of the store calls below.
  setenv("QUILLCART_STORE", store.c_str(), 1);
  // A fixed C locale keeps numbers in the dialogs formatted the same whatever the machine's
  // language.
  QLocale::setDefault(QLocale::c());
  QApplication app(argc, argv);
  // A relative folder, the default included, is taken from the working directory; mkpath also
  // makes any missing parents.
  QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("out/dialogs");
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "render_dialogs: cannot create %s\n", qPrintable(folder));
    return 1;
  }
  // Written once before any shot, so every dialog that reads the account or product values finds
  // them.
  SetCurrentAccount("1234", "Acme Widgets");
  WriteProductValue("Zov50Tutorial", "done");

  bool ok = true;
  for (const DialogShot& shot : Shots()) {
    // Each dialog lives for one iteration only: the unique_ptr deletes it when the iteration ends.
    std::unique_ptr<QWidget> dialog = shot.make();
    QString base = folder + "/" + QString::fromLatin1(shot.file);
    // A part is saved in place of its dialog, which is not shown here, so the owner only appears
    // if part shows it, as rate_window_weight does.
    if (shot.part) {
      QWidget* part = shot.part(dialog.get());
      // Save is evaluated before && ok, so one failed file does not skip the ones after it, and ok
      // stays false once any save fails.
      ok = Save(part, base + ".png") && ok;
      part->hide();
      continue;
    }
    dialog->show();
    if (shot.page) {
      // File names count from 1: page i goes to base_(i+1).png until page returns false.
      for (int i = 0; shot.page(dialog.get(), i); ++i) {
        ok = Save(dialog.get(), base + QStringLiteral("_%1.png").arg(i + 1)) && ok;
      }
    } else if (auto* pages = dialog->findChild<QTabWidget*>()) {
      for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        ok = Save(dialog.get(), base + QStringLiteral("_%1.png").arg(i + 1)) && ok;
      }
    } else {
      ok = Save(dialog.get(), base + ".png") && ok;
    }
    dialog->hide();
  }
  // Removal errors land in ec and are ignored, so they do not change the exit code, which is 1
  // only when a PNG could not be written.
  std::error_code ec;
  std::filesystem::remove(store, ec);
  std::filesystem::remove_all(ThrowawayPath("-setup"), ec);
  return ok ? 0 : 1;
}
