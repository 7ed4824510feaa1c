// The toolbar, the page editor and the component extension as a designer
// uses them: the real zov and quillcart-editor processes (the editor loading
// libzovfp.so, which calls the library) on a private session bus and the
// offscreen platform, clicked and filled through their widget drivers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "automation/automation_target.h"
#include "automation/dbus_page_editor.h"
#include "menu/toolbar_commands.h"
#include "quillcart_test_paths.h"
#include "services/command_steps.h"
#include "services/editor_record.h"
#include "storefront/page_convert.h"
#include "tests/e2e/driven_program.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

namespace fs = std::filesystem;
using testing::DrivenProgram;
using testing::PollUntil;

// The build's bin folder: the programs, and the preview pictures beside the library.
const std::string kBin = QUILLCART_BINARY_DIR "/bin";

const QString kSource = QStringLiteral("SourceView");

// The page as saved by the editor: CR LF line ends.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A purchase button as the library writes it, for account 1234.
const std::string kPurchaseForm =
    "<form method=\"POST\" action=\"http://cart.quillcart.example/o/order.dll\">\n"
    "<input type=\"hidden\" value=\"Harbour Lane Tea\" name=\"merchantname\">\n"
    "<input type=\"hidden\" value=\"1234\" name=\"merchant\">"
    "<input type=\"submit\" name=\"additem\" value=\"Add to Shopping Cart\">"
    "<input type=\"hidden\" name=\"sku\" value=\"B1\"><input type=\"hidden\" name=\"price\" value=\"$12.5\">"
    "<input type=\"hidden\" name=\"description\" value=\"Blue mug\"><input type=\"hidden\" name=\"weight\" "
    "value=\"1\"><input type=\"hidden\" name=\"ship_free\" value=\"no\"><input type=\"hidden\" "
    "name=\"zov_minimumquantity\" value=\"no\"><input type=\"hidden\" name=\"taxable\" value=\"yes\">"
    "<input type=\"hidden\" name=\"zov_no_shopping_cart\" value=\"no\"></form>";

class ToolbarAndEditorTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    MarkTutorialDone();
    UseAccount("1234", "Harbour Lane Tea");
    fs::create_directories(Path("run"));
    ::chmod(Path("run").c_str(), 0700);
  }

  std::string Path(const std::string& name) const { return store_.folder() + "/" + name; }

  QStringList Environment() const {
    return {"QUILLCART_EDITOR_COMPONENTS=" QUILLCART_BINARY_DIR "/bin",
            QString::fromStdString("XDG_RUNTIME_DIR=" + Path("run")),
            QString::fromStdString("XDG_DATA_HOME=" + Path("data")),
            QString::fromStdString("QUILLCART_EDITOR_RECORDS=" + Path("records"))};
  }

  // The editor on `page` (a new unsaved page when empty).
  DrivenProgram& StartEditor(const std::string& page = "") {
    editor_ = std::make_unique<DrivenProgram>("quillcart-editor", "org.quillcart.Test.Editor", Environment());
    EXPECT_TRUE(editor_->Start(page.empty() ? QStringList() : QStringList{QString::fromStdString(page)}));
    return *editor_;
  }

  void StopEditor() {
    editor_.reset();
    // Its bus names go with it, so the next one can take them.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    EXPECT_TRUE(PollUntil([bus] { return !bus->isServiceRegistered(QString::fromLatin1(kEditorBusName)).value(); }));
  }

  DrivenProgram& StartToolbar() {
    toolbar_ = std::make_unique<DrivenProgram>("zov", "org.quillcart.Test.Toolbar", Environment());
    EXPECT_TRUE(toolbar_->Start());
    return *toolbar_;
  }

  // Opens the toolbar's menu of `zone` and chooses `item` in it.
  void ChooseFromMenu(const QString& zone, const QString& item) {
    toolbar_->Click(zone);
    ASSERT_TRUE(toolbar_->WaitForModal("QMenu"));
    toolbar_->ChooseMenuItem(item);
  }

  // Puts the editor's insertion point just before `marker` in the page at
  // the top.
  void CursorBefore(const std::string& marker) {
    const int at = editor_->Text(kSource).indexOf(QString::fromStdString(marker));
    ASSERT_GE(at, 0) << marker;
    editor_->SetCursor(kSource, at);
  }

  // Saves the changed page at the top to its file `path` and returns the
  // file's bytes.
  std::string SaveAndRead(const std::string& path) {
    editor_->Click("SavePage");
    // The editor answers once the save is done.
    EXPECT_TRUE(PollUntil([&] { return !DbusPageEditor().PageHasUnsavedChanges("file://" + path); }));
    return ReadBytes(path);
  }

  std::unique_ptr<DrivenProgram> editor_;
  std::unique_ptr<DrivenProgram> toolbar_;
};

// A page with an empty line to insert into; "HERE" marks the place.
const std::string kShopPage = "<html>\n<body>\n<h2>Morning Fog Breakfast</h2>\nHERE<p>Loose leaf</p>\n</body>\n</html>\n";

TEST_F(ToolbarAndEditorTest, EachStoreButtonFromTheToolbarLandsAtTheCursorWithItsComponentMarkup) {
  struct Case {
    const char* name;
    StoreButton button;
    QString zone;
    QString menu_item;  // empty: the zone inserts at once
    QString dialog;
    std::vector<std::pair<QString, QString>> typed;
    std::string held;  // a piece of the button's form
  };
  const Case cases[] = {
      {"purchase", StoreButton::kPurchase, "purchase", "", "TPurchaseForm",
       {{"ESku", "MF-100"}, {"EDescription", "Morning Fog"}, {"CPrice", "8.50"}, {"EWeight", "1"}},
       "<input type=\"hidden\" name=\"sku\" value=\"MF-100\">"},
      {"view cart", StoreButton::kViewCart, "viewCart", "", "TShopForm", {}, "name=\"openshopcart\""},
      {"get orders", StoreButton::kGetOrders, "orders", "Insert Get Orders Button into Page", "TGetOrdersForm", {},
       "name=\"zovaction\" value=\"getorders\""},
  };
  DrivenProgram& toolbar = StartToolbar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = Path(std::string(c.name) + ".htm");
    WriteBytes(page, Crlf(kShopPage));
    StartEditor(page);
    CursorBefore("HERE");

    if (c.menu_item.isEmpty()) toolbar.Click(c.zone);
    else ChooseFromMenu(c.zone, c.menu_item);
    ASSERT_TRUE(toolbar.WaitForModal(c.dialog));
    for (const auto& [control, text] : c.typed) toolbar.SetText(control, text);
    toolbar.Click("Button1");
    ASSERT_TRUE(toolbar.WaitForNoModal());

    // The markup with its line ends as the page has them: the start comment,
    // the form, the end comment, in place of nothing before "HERE".
    const std::string empty = ToolbarComponentMarkup(c.button, kBin, "");
    const std::size_t end_comment = empty.find("<!--webbot", 1);
    const std::string start = Crlf(empty.substr(0, end_comment));
    const std::string end = empty.substr(end_comment);
    const std::string before = Crlf("<html>\n<body>\n<h2>Morning Fog Breakfast</h2>\n");
    const std::string after = Crlf("HERE<p>Loose leaf</p>\n</body>\n</html>\n");
    // The toolbar inserts after its dialog has closed.
    ASSERT_TRUE(PollUntil([&] { return editor_->Text(kSource).contains("endspan"); }));
    const std::string saved = SaveAndRead(page);
    EXPECT_EQ(saved.rfind(before + start + "<form method=\"POST\"", 0), 0u) << saved;
    ASSERT_GE(saved.size(), end.size() + after.size());
    EXPECT_EQ(saved.substr(saved.size() - after.size() - end.size()), end + after) << saved;
    EXPECT_NE(saved.find(c.held), std::string::npos) << saved;
    StopEditor();
  }
}

// A purchase component as a page may hold it: no attributes of its own, so
// those the edit writes show in the order they were set.
const std::string kComponentPage = "<html><body>\n<p>Mugs</p>\n<!--webbot bot=\"zovpur\" startspan -->" +
                                   kPurchaseForm + "<!--webbot bot=\"zovpur\" endspan -->\n</body></html>\n";

TEST_F(ToolbarAndEditorTest, EditingAComponentOpensItsDialogInTheEditorAndWritesItBack) {
  const std::string page = Path("mugs.htm");
  WriteBytes(page, Crlf(kComponentPage));
  DrivenProgram& editor = StartEditor(page);
  CursorBefore("<form");
  editor.Click("EditComponent");
  // The library's dialog shows inside the editor, on the component's HTML.
  ASSERT_TRUE(editor.WaitForModal("TPurchaseForm"));
  EXPECT_EQ(editor.Text("ESku"), "B1");
  EXPECT_EQ(editor.Text("EDescription"), "Blue mug");
  editor.SetText("ESku", "B2");
  editor.Click("Button1");
  ASSERT_TRUE(editor.WaitForNoModal());

  std::string form = kPurchaseForm;
  form.replace(form.find("value=\"B1\""), 10, "value=\"B2\"");
  const std::string expected =
      Crlf("<html><body>\n<p>Mugs</p>\n<!--webbot bot=\"zovpur\" startspan ClientSide PREVIEW=\"&lt;img border=0 "
           "src=&quot;" + kBin + "/zovpurchase.gif&quot;&gt;\" -->" + form +
           "<!--webbot bot=\"zovpur\" endspan -->\n</body></html>\n");
  EXPECT_EQ(SaveAndRead(page), expected);
}

TEST_F(ToolbarAndEditorTest, CancellingADialogChangesNothing) {
  const std::string page = Path("mugs.htm");
  WriteBytes(page, Crlf(kComponentPage));
  DrivenProgram& editor = StartEditor(page);
  const QString shown = editor.Text(kSource);
  CursorBefore("<form");
  editor.Click("EditComponent");
  ASSERT_TRUE(editor.WaitForModal("TPurchaseForm"));
  editor.Click("Button2");
  ASSERT_TRUE(editor.WaitForNoModal());
  EXPECT_EQ(editor.Text(kSource), shown);
  EXPECT_FALSE(DbusPageEditor().PageHasUnsavedChanges("file://" + page)) << "the page is not marked changed";

  // Nor does a button dialog of the toolbar.
  DrivenProgram& toolbar = StartToolbar();
  toolbar.Click("purchase");
  ASSERT_TRUE(toolbar.WaitForModal("TPurchaseForm"));
  toolbar.SetText("ESku", "MF-100");
  toolbar.Click("Button2");
  ASSERT_TRUE(toolbar.WaitForNoModal());
  // A view-cart button inserted afterwards is the only change that comes.
  toolbar.Click("viewCart");
  ASSERT_TRUE(toolbar.WaitForModal("TShopForm"));
  toolbar.Click("Button1");
  ASSERT_TRUE(toolbar.WaitForNoModal());
  ASSERT_TRUE(PollUntil([&] { return editor.Text(kSource).contains("bot=\"zovshop\""); }));
  EXPECT_FALSE(editor.Text(kSource).contains("MF-100"));
  EXPECT_EQ(editor.Text(kSource).count("webbot"), shown.count("webbot") + 2);
}

TEST_F(ToolbarAndEditorTest, ShippingPlaceholdersWarnInTheEditorAndKeepNoHtml) {
  struct Case {
    const char* component;
    const char* warning;
    const char* picture;
  };
  const Case cases[] = {
      {"zovshiptext", "You cannot edit this control.  Place it where you want to display the Shipping Prompt.",
       "zovshiptext.gif"},
      {"zovshipcontrol", "You cannot edit this control.  Place it where you want to display the Shipping control.",
       "zovshipdata.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    const std::string name = c.component;
    const std::string page = Path(name + ".htm");
    const std::string original = "<form>\r\n<strong><!--webbot bot='" + name + "' startspan preview='[x]' -->"
                                 "<!--webbot bot='" + name + "' endspan --></strong>\r\n</form>\r\n";
    WriteBytes(page, original);
    DrivenProgram& editor = StartEditor(page);
    CursorBefore("<!--webbot bot='" + name + "' endspan");
    editor.Click("EditComponent");
    // The extension's message box shows in the editor, not on a terminal.
    editor.AnswerMessage("Warning", c.warning);
    ASSERT_TRUE(editor.WaitForNoModal());
    EXPECT_EQ(SaveAndRead(page),
              "<form>\r\n<strong><!--webbot bot=\"" + name + "\" startspan preview=\"&lt;img border=0 src=&quot;" +
                  kBin + "/" + c.picture + "&quot;&gt;\" ClientSide --><!--webbot bot=\"" + name +
                  "\" endspan --></strong>\r\n</form>\r\n");
    StopEditor();
  }
}

TEST_F(ToolbarAndEditorTest, AnUnsavedPageIsRefusedForUploadAndConversionAndNothingGoesOut) {
  DrivenProgram& editor = StartEditor();
  editor.SetText(kSource, "<p>draft</p>");
  std::string url, error;
  ASSERT_TRUE(DbusPageEditor().CurrentPageUrl(url, error)) << error;
  ASSERT_EQ(url.rfind("unsaved:", 0), 0u) << url;
  DrivenProgram& toolbar = StartToolbar();

  struct Refusal {
    const char* zone;
    const char* item;
    const char* warning;
    const char* failure;
  };
  const Refusal refusals[] = {
      {"checkout", "Upload Checkout Form to ZOV Network",
       "You must first save your changes before uploading this form to your account.",
       "Unable to create Checkout Form for Uploading."},
      {"admin", "Convert to FrontPage", "You must first save your changes before converting this file.",
       "Unable to create temporary HTML file."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.item);
    ChooseFromMenu(r.zone, r.item);
    toolbar.AnswerMessage("ZOV Warning", r.warning);
    toolbar.AnswerMessage("Zov Error", r.failure);
    // No password was asked for and no conversion question came: nothing
    // was posted or converted.
    ASSERT_TRUE(toolbar.WaitForNoModal());
  }
  EXPECT_EQ(editor.Text(kSource), "<p>draft</p>");
  std::string top;
  ASSERT_TRUE(DbusPageEditor().CurrentPageUrl(top, error)) << error;
  EXPECT_EQ(top, url) << "no page was opened";
}

TEST_F(ToolbarAndEditorTest, ConvertingASavedPageOpensTheConvertedTextInANewPage) {
  const std::string form = "<form method=\"POST\" action=\"http://cart.quillcart.example/o/order.dll\">"
                           "<input type=\"submit\" name=\"additem\" value=\"Buy\">"
                           "<input type=\"hidden\" name=\"sku\" value=\"B1\"></form>";
  const std::string page = Path("dreamweaver.htm");
  WriteBytes(page, "<p>Mugs</p><zovpur>" + form + "</zovpur><p>end</p>\r\n");
  DrivenProgram& editor = StartEditor(page);
  DrivenProgram& toolbar = StartToolbar();

  ChooseFromMenu("admin", "Convert to FrontPage");
  toolbar.AnswerMessage("Convert to Dreamweaver", "Do you want to convert this file now?", "Yes");
  ASSERT_TRUE(toolbar.WaitForNoModal());

  const QString converted = QString::fromStdString(
      "<p>Mugs</p>" + FrontPageStartComment("zovpur", kBin + "/") + form + FrontPageEndComment("zovpur") +
      "<p>end</p>\n");
  QString shown;
  EXPECT_TRUE(PollUntil([&] { return (shown = editor.Text(kSource)) == converted; })) << shown.toStdString();
  std::string url, error;
  ASSERT_TRUE(DbusPageEditor().CurrentPageUrl(url, error)) << error;
  EXPECT_EQ(url.rfind("unsaved:", 0), 0u) << "a new page: " << url;
}

TEST_F(ToolbarAndEditorTest, TheToolbarComesBackWhereItWasDropped) {
  DrivenProgram& first = StartToolbar();
  const QStringList opened = first.Geometry("Toolbar").split(',');
  ASSERT_EQ(opened.size(), 4);
  first.Drag("Toolbar", 320, 40, -120, 75);
  const QString dropped = QStringLiteral("%1,%2,464,74").arg(opened[0].toInt() - 120).arg(opened[1].toInt() + 75);
  ASSERT_EQ(first.Geometry("Toolbar"), dropped);
  first.ClickToExit("exit");
  ASSERT_TRUE(first.WaitForExit());

  DrivenProgram& second = StartToolbar();
  EXPECT_EQ(second.Geometry("Toolbar"), dropped);
}

TEST_F(ToolbarAndEditorTest, WithoutTheEditorTheToolbarSaysSoAndStaysUsable) {
  DrivenProgram& toolbar = StartToolbar();
  toolbar.Click("viewCart");
  ASSERT_TRUE(toolbar.WaitForModal("TShopForm"));
  toolbar.Click("Button1");
  toolbar.AnswerMessage("Quillcart Error", "The page editor cannot be reached");
  ASSERT_TRUE(toolbar.WaitForNoModal());
  ASSERT_TRUE(toolbar.Running());

  // The same toolbar inserts once the editor is there.
  DrivenProgram& editor = StartEditor();
  toolbar.Click("viewCart");
  ASSERT_TRUE(toolbar.WaitForModal("TShopForm"));
  toolbar.Click("Button1");
  ASSERT_TRUE(toolbar.WaitForNoModal());
  EXPECT_TRUE(PollUntil([&] { return editor.Text(kSource).contains("bot=\"zovshop\""); }));
}

TEST_F(ToolbarAndEditorTest, TheEditorRecordsWhereItIsInstalledForTheInstaller) {
  StartEditor();
  EXPECT_EQ(ReadBytes(Path("records/") + kEditorRecordFile),
            "[Components]\n" + std::string(kEditorComponentCode) + "=" + fs::canonical(kBin + "/quillcart-editor").string() + "\n");
}

}  // namespace
}  // namespace quillcart
