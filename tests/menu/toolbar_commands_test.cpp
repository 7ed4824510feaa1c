/*
 * Tests ToolbarCommands with every library export replaced by a lambda that logs its arguments
 * into exports_, a FakePageEditor that logs editor calls, and a ScriptedPrompter told which
 * message boxes to expect. The fixture's fields steer the stubs: accept_ decides whether a dialog
 * is accepted, dialog_html_ is the markup a dialog hands back and converted_ is the converted
 * page. Each test builds its commands through Commands(), then compares the logged exports, editor
 * calls, files and shown boxes with what the command should have done. Temporary files go under a
 * private run folder set as XDG_RUNTIME_DIR.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "menu/page_files.h"
#include "menu/toolbar_commands.h"
#include "services/command_steps.h"
#include "tests/support/fake_page_editor.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

namespace fs = std::filesystem;
using testing::FakePageEditor;
using testing::ScriptedPrompter;

// Reads in binary so the comparison sees the exact bytes written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The library's exports as the commands see them: each records what it was
// given and answers as the test says.
class ToolbarCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = store_.folder() + "/run";
    fs::create_directory(runtime_);
    // Owner-only permissions on the run folder, so any refusal a test sees comes from the
    // quillcart folder made inside it.
    fs::permissions(runtime_, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);

    // Builds the stub for one button dialog: it logs "Name [html] page" with what it was handed,
    // and when accept_ is set it copies dialog_html_ into the caller's html buffer as the dialog's
    // result and answers true.
    auto button = [this](const char* name) {
      return [this, name](char* html, char* page) {
        exports_.push_back(std::string(name) + " [" + html + "] " + page);
        if (accept_) std::strcpy(html, dialog_html_.c_str());
        return accept_;
      };
    };
    library_.show_purchase = button("ShowPurchase");
    library_.show_view_shop = button("ShowViewShop");
    library_.show_get_order = button("ShowGetOrder");
    // Fills the caller's buffer with an order address containing getorders.dll, which the menu
    // test expects the browser to open; answering accept_ lets a test withhold the address.
    library_.show_orders = [this](char* url) {
      exports_.push_back("ShowOrders");
      std::strcpy(url, "https://cart.quillcart.example/g/getorders.dll?m=1");
      return accept_;
    };
    // Succeeds only with non-empty markup, so clearing dialog_html_ is how the download tests make
    // a download fail.
    library_.get_checkout_form = [this](char* html) {
      exports_.push_back("GetCheckoutForm");
      std::strcpy(html, dialog_html_.c_str());
      return !dialog_html_.empty();
    };
    // The editor name passed in is logged, so the create test can check that "fp" is sent.
    library_.create_checkout_form = [this](char* html, char* editor) {
      exports_.push_back(std::string("CreateCheckoutForm ") + editor);
      if (accept_) std::strcpy(html, dialog_html_.c_str());
      return accept_;
    };
    library_.set_checkout_form = [this](char* html) {
      exports_.push_back(std::string("SetCheckoutForm ") + html);
      return true;
    };
    // Replaces the page text in place with converted_; an empty converted_ models a conversion
    // that yields nothing.
    library_.convert_html = [this](char* html, char* editor) {
      exports_.push_back(std::string("ConvertHTML ") + editor + " " + html);
      std::strcpy(html, converted_.c_str());
    };
    library_.show_admin = [this] { exports_.push_back("ShowAdmin"); };
  }

  // The variable is process-wide; unsetting it keeps later tests from inheriting this run folder.
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  // A fresh ToolbarCommands per call, with "/usr/lib/quillcart" as the picture folder that the
  // expected markup names in its PREVIEW.
  ToolbarCommands Commands() { return ToolbarCommands(library_, editor_, "/usr/lib/quillcart", checkout_file_); }

  testing::TempStore store_;
  std::string runtime_;
  // SetUp does not make its data/quillcart folders, so the download tests also check that the
  // command creates them.
  std::string checkout_file_ = store_.folder() + "/data/quillcart/checkout.html";
  ScriptedPrompter prompts_;
  FakePageEditor editor_;
  CartLibrary library_;
  std::vector<std::string> exports_;
  bool accept_ = true;
  std::string dialog_html_ = "<form>button</form>";
  std::string converted_ = "<p>converted</p>";
};

struct MarkupCase {
  const char* name;
  StoreButton button;
  const char* export_name;
  const char* markup;
};

class InsertButtonTest : public ToolbarCommandsTest, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(InsertButtonTest, InsertsTheButtonInItsComponentComments) {
  Commands().InsertButton(GetParam().button);
  // A new button: the empty text and the toolbar's fixed page location.
  EXPECT_EQ(exports_, std::vector<std::string>{std::string(GetParam().export_name) + " [] c:\\"});
  EXPECT_EQ(editor_.calls, std::vector<std::string>{std::string("insert ") + GetParam().markup});
}

TEST_P(InsertButtonTest, CancelledDialogInsertsNothing) {
  accept_ = false;
  Commands().InsertButton(GetParam().button);
  EXPECT_TRUE(editor_.calls.empty());
}

// The expected markup is exact: purchase and get-orders put CR LF after the opening comment and
// view-cart does not, and the attribute order differs between them, so any template edit must keep
// these bytes.
INSTANTIATE_TEST_SUITE_P(
    Buttons, InsertButtonTest,
    ::testing::Values(
        MarkupCase{"Purchase", StoreButton::kPurchase, "ShowPurchase",
                   "<!--webbot bot=\"zovpur\" CLIENTSIDE startspan PREVIEW=\"&lt;img border=0 "
                   "src=&quot;/usr/lib/quillcart/zovpurchase.gif&quot;&gt;\" -->\r\n<form>button</form>"
                   "<!--webbot bot=\"zovpur\" endspan -->"},
        MarkupCase{"ViewCart", StoreButton::kViewCart, "ShowViewShop",
                   "<!--webbot bot=\"zovshop\" startspan CLIENTSIDE PREVIEW=\"&lt;img border=0 "
                   "src=&quot;/usr/lib/quillcart/zovshopcart.gif&quot;&gt;\" --><form>button</form>"
                   "<!--webbot bot=\"zovshop\" endspan -->"},
        MarkupCase{"GetOrders", StoreButton::kGetOrders, "ShowGetOrder",
                   "<!--webbot bot=\"zovgetorder\" startspan CLIENTSIDE PREVIEW=\"&lt;img border=0 "
                   "src=&quot;/usr/lib/quillcart/zovgetorders.gif&quot;&gt;\" -->\r\n<form>button</form>"
                   "<!--webbot bot=\"zovgetorder\" endspan -->"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolbarComponentMarkup, EscapesAPictureFolderInsideThePreview) {
  // Escaping example: "/opt/a&b \"q\"" becomes "/opt/a&amp;b &quot;q&quot;" inside PREVIEW, while
  // the form markup "H" follows the comment unescaped.
  EXPECT_EQ(ToolbarComponentMarkup(StoreButton::kViewCart, "/opt/a&b \"q\"", "H"),
            "<!--webbot bot=\"zovshop\" startspan CLIENTSIDE PREVIEW=\"&lt;img border=0 "
            "src=&quot;/opt/a&amp;b &quot;q&quot;/zovshopcart.gif&quot;&gt;\" -->H"
            "<!--webbot bot=\"zovshop\" endspan -->");
}

// Both commands meet an unreachable editor and each shows one error box. The single export is the
// purchase dialog, run before the insertion failed; the upload reaches no export.
TEST_F(ToolbarCommandsTest, AnEditorThatCannotBeReachedIsReportedAndTheToolbarGoesOn) {
  editor_.failure = "The page editor cannot be reached: is quillcart-editor running?";
  prompts_.ExpectMessage("cannot be reached");
  Commands().InsertButton(StoreButton::kPurchase);
  prompts_.ExpectMessage("cannot be reached");
  Commands().UploadCheckoutForm();  // the frame stops at once: no second box
  EXPECT_EQ(exports_.size(), 1u);
  EXPECT_EQ(prompts_.shown().at(0).caption, "Quillcart Error");
}

// Upload and conversion share one frame; these cases differ in the page's
// state and in which of the two commands runs.
struct RefusedCase {
  const char* name;
  bool upload;
  const char* url;
  bool unsaved_changes;
  const char* warning;
  const char* failure;
};

class RefusedPageTest : public ToolbarCommandsTest, public ::testing::WithParamInterface<RefusedCase> {};

// Each case expects two boxes in order, a warning without icon and then the failure, with captions
// checked letter for letter: the warning says "ZOV" and the error "Zov".
TEST_P(RefusedPageTest, WarnsThenReportsTheFailureAndSendsNothing) {
  const RefusedCase& c = GetParam();
  editor_.url = c.url;
  editor_.unsaved_changes = c.unsaved_changes;
  prompts_.ExpectMessage(c.warning).ExpectMessage(c.failure);
  ToolbarCommands commands = Commands();
  c.upload ? commands.UploadCheckoutForm() : commands.ConvertToFrontPage();
  EXPECT_EQ(prompts_.shown().at(0).caption, "ZOV Warning");
  EXPECT_EQ(prompts_.shown().at(1).caption, "Zov Error");
  EXPECT_EQ(prompts_.shown().at(0).icon, PromptIcon::kNone);
  EXPECT_TRUE(exports_.empty());
  // rfind at position 0 tests for a prefix: no editor call may start with "copy", so the page is
  // never copied to a temporary file.
  for (const std::string& call : editor_.calls) EXPECT_NE(call.rfind("copy", 0), 0u) << call;
}

// Unsaved changes refuse an upload but not a conversion, which uses the saved content instead; a
// page never saved is refused by both.
INSTANTIATE_TEST_SUITE_P(
    Pages, RefusedPageTest,
    ::testing::Values(
        RefusedCase{"UploadNeverSaved", true, "unsaved:///new_page_1.htm", false,
                    "You must first save your changes before uploading this form to your account.",
                    "Unable to create Checkout Form for Uploading."},
        RefusedCase{"UploadWithUnsavedChanges", true, "file:///shop.html", true,
                    "You must first save your changes before uploading this form to your account.",
                    "Unable to create Checkout Form for Uploading."},
        RefusedCase{"ConvertNeverSaved", false, "unsaved:///new_page_1.htm", false,
                    "You must first save your changes before converting this file.",
                    "Unable to create temporary HTML file."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolbarCommandsTest, UploadSendsTheSavedPageThroughAPrivateTemporaryFile) {
  Commands().UploadCheckoutForm();
  std::string temporary = runtime_ + "/quillcart/checkout.tmp";
  // The upload asks for the page address, queries the page and copies it into checkout.tmp inside
  // the private folder; the fake copy supplies saved_page, which is what SetCheckoutForm must
  // receive.
  EXPECT_EQ(editor_.calls, (std::vector<std::string>{"url", "query " + editor_.url,
                                                     "copy " + editor_.url + " " + temporary}));
  EXPECT_EQ(exports_, std::vector<std::string>{"SetCheckoutForm " + editor_.saved_page});
  struct stat info{};
  // The private folder the upload made must have mode 0700.
  ASSERT_EQ(stat((runtime_ + "/quillcart").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ToolbarCommandsTest, ConvertingAPageWithUnsavedChangesUsesItsSavedContent) {
  editor_.unsaved_changes = true;
  Commands().ConvertToFrontPage();
  std::string temporary = runtime_ + "/quillcart/convert.tmp";
  EXPECT_EQ(exports_, std::vector<std::string>{"ConvertHTML fp " + editor_.saved_page});
  // Unlike upload, conversion makes no query call: after the copy into convert.tmp it opens a new
  // page and inserts the converted markup.
  EXPECT_EQ(editor_.calls, (std::vector<std::string>{"url", "copy " + editor_.url + " " + temporary, "new",
                                                     "insert <p>converted</p>"}));
}

TEST_F(ToolbarCommandsTest, AConversionThatYieldsNothingOpensNoPageAndSaysNothing) {
  converted_.clear();
  Commands().ConvertToFrontPage();
  EXPECT_EQ(editor_.calls.size(), 2u);  // url, copy
  EXPECT_TRUE(prompts_.shown().empty());
}

TEST_F(ToolbarCommandsTest, APageTooLargeForThePageBufferIsNotConverted) {
  editor_.saved_page = std::string(kPageBufferSize - 1, 'a');
  ToolbarCommands commands = Commands();
  commands.ConvertToFrontPage();
  EXPECT_EQ(exports_.size(), 1u);  // exactly fills the buffer with its terminator
  editor_.saved_page.push_back('a');
  // Calls are counted here so only the second, refused attempt is checked for an insert.
  const std::size_t calls = editor_.calls.size();
  prompts_.ExpectMessage("This page is longer than 499999 characters");
  commands.ConvertToFrontPage();
  EXPECT_EQ(exports_.size(), 1u) << "a longer page is refused whole, never cut to fit";
  EXPECT_EQ(prompts_.shown().size(), 1u);
  for (std::size_t i = calls; i < editor_.calls.size(); ++i)
    EXPECT_NE(editor_.calls[i].rfind("insert", 0), 0u) << editor_.calls[i];
}

TEST_F(ToolbarCommandsTest, ATemporaryFolderOthersCanEnterIsNotUsed) {
  fs::create_directory(runtime_ + "/quillcart");
  // Others may read and enter the existing folder, so it is refused: the storage error comes
  // first, then the upload failure, and nothing is sent.
  fs::permissions(runtime_ + "/quillcart", fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
  prompts_.ExpectMessage("Error finding temporary storage.").ExpectMessage("Unable to create Checkout Form");
  Commands().UploadCheckoutForm();
  EXPECT_EQ(prompts_.shown().at(0).caption, "ZOV Error");
  EXPECT_TRUE(exports_.empty());
}

TEST_F(ToolbarCommandsTest, DownloadWritesTheCheckoutPageAndOpensIt) {
  dialog_html_ = "<html>checkout</html>";
  Commands().DownloadCheckoutForm();
  EXPECT_EQ(ReadFile(checkout_file_), "<html>checkout</html>");
  EXPECT_EQ(editor_.calls, std::vector<std::string>{"open " + checkout_file_});
}

// The second, failing download must neither overwrite the page written by the first nor open it.
TEST_F(ToolbarCommandsTest, AFailedDownloadKeepsTheCheckoutPageThere) {
  dialog_html_ = "<html>mine</html>";
  ToolbarCommands commands = Commands();
  commands.DownloadCheckoutForm();
  dialog_html_.clear();
  editor_.calls.clear();
  commands.DownloadCheckoutForm();
  EXPECT_EQ(ReadFile(checkout_file_), "<html>mine</html>");
  EXPECT_TRUE(editor_.calls.empty());
}

// With no earlier page, a failed download still leaves an empty file and opens it in the editor.
TEST_F(ToolbarCommandsTest, AFailedFirstDownloadStillOpensAnEmptyCheckoutPage) {
  dialog_html_.clear();
  Commands().DownloadCheckoutForm();
  EXPECT_TRUE(fs::exists(checkout_file_));
  EXPECT_EQ(fs::file_size(checkout_file_), 0u);
  EXPECT_EQ(editor_.calls.size(), 1u);
}

TEST_F(ToolbarCommandsTest, ACheckoutPageThatCannotBeWrittenIsReported) {
  // A file named data blocks the folder the checkout page needs, so writing fails; the box uses a
  // warning icon and no page is opened.
  std::ofstream(store_.folder() + "/data") << "a file where the folder should be";
  prompts_.ExpectMessage("Error creating Checkout File");
  Commands().DownloadCheckoutForm();
  EXPECT_EQ(prompts_.shown().at(0).caption, "Quillcart Error");
  EXPECT_EQ(prompts_.shown().at(0).icon, PromptIcon::kWarning);
  EXPECT_TRUE(editor_.calls.empty());
}

TEST_F(ToolbarCommandsTest, CreateOpensANewPageWithTheForm) {
  Commands().CreateCheckoutForm();
  EXPECT_EQ(exports_, std::vector<std::string>{"CreateCheckoutForm fp"});
  EXPECT_EQ(editor_.calls, (std::vector<std::string>{"new", "insert <form>button</form>"}));
  // With the dialog cancelled no page is opened at all.
  accept_ = false;
  editor_.calls.clear();
  Commands().CreateCheckoutForm();
  EXPECT_TRUE(editor_.calls.empty());
}

TEST_F(ToolbarCommandsTest, MenuCommandsReachTheirExportsAndPages) {
  // Browser expectations are queued in order: the orders address from ShowOrders, then the
  // getting-started page; kMerchantAccount reaches ShowAdmin without a browser.
  prompts_.ExpectBrowser("getorders.dll").ExpectBrowser("/pages/tutorial.html");
  ToolbarCommands commands = Commands();
  commands.Run(ToolbarCommand::kGetOrders);
  commands.Run(ToolbarCommand::kGettingStarted);
  commands.Run(ToolbarCommand::kMerchantAccount);
  EXPECT_EQ(exports_, (std::vector<std::string>{"ShowOrders", "ShowAdmin"}));
  accept_ = false;
  commands.Run(ToolbarCommand::kGetOrders);  // no address: no browser
}

}  // namespace
}  // namespace quillcart
