// The toolbar's commands driving a stand-in editor over the session bus: what
// reaches the editor, and what the user is told when the editor is gone.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "automation/dbus_page_editor.h"
#include "menu/toolbar_commands.h"
#include "tests/automation/fake_editor_process.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

class ToolbarBusTest : public ::testing::Test {
 protected:
  ToolbarBusTest() {
    // The runtime folder is the temporary store, so files the commands create land in the test's
    // folder: the second test finds convert.tmp under quillcart/ there.
    setenv("XDG_RUNTIME_DIR", store_.folder().c_str(), 1);
    // The library's callbacks give set texts: the view-cart markup is always "<form>cart</form>"
    // and conversion always yields "<p>converted</p>". Each checkout form handed over for upload
    // is kept in sent_, so the tests compare exact strings.
    library_.show_view_shop = [](char* html, char*) {
      std::strcpy(html, "<form>cart</form>");
      return true;
    };
    library_.set_checkout_form = [this](char* html) {
      sent_.push_back(html);
      return true;
    };
    library_.convert_html = [](char* html, char*) { std::strcpy(html, "<p>converted</p>"); };
  }
  ~ToolbarBusTest() override { unsetenv("XDG_RUNTIME_DIR"); }

  // Each call builds new commands over the same library and bus editor, so a command that failed
  // leaves nothing behind for the next.
  ToolbarCommands Commands() { return ToolbarCommands(library_, editor_, "/pictures", store_.folder() + "/c.html"); }

  testing::TempStore store_;
  testing::FakeEditorProcess server_{store_.folder() + "/calls.log"};
  testing::ScriptedPrompter prompts_;
  DbusPageEditor editor_;
  CartLibrary library_;
  std::vector<std::string> sent_;
};

TEST_F(ToolbarBusTest, AnUnsavedPageIsRefusedForUploadAndConversionWithNothingSent) {
  // The top page has no file URL, so it has never been saved. Each command must stop after asking
  // for the URL: two "url" lines are the only calls, and the upload callback never runs.
  ASSERT_TRUE(server_.Start("unsaved:///new_page_1.htm"));
  prompts_.ExpectMessage("before uploading").ExpectMessage("Unable to create Checkout Form for Uploading.");
  prompts_.ExpectMessage("before converting").ExpectMessage("Unable to create temporary HTML file.");
  ToolbarCommands commands = Commands();
  commands.UploadCheckoutForm();
  commands.ConvertToFrontPage();
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(server_.Calls(), (std::vector<std::string>{"url", "url"}));
}

TEST_F(ToolbarBusTest, ConvertingOpensANewPageWithTheConvertedText) {
  ASSERT_TRUE(server_.Start("file:///shop.html", /*unsaved=*/true));
  Commands().ConvertToFrontPage();
  std::vector<std::string> calls = server_.Calls();
  // Four calls in order: the URL, the copy into convert.tmp, a new page, then the insert of the
  // converted text.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1], "copy file:///shop.html " + store_.folder() + "/quillcart/convert.tmp");
  EXPECT_EQ(calls[2], "new [][][]");
  EXPECT_EQ(calls[3], "insert <p>converted</p>");
}

TEST_F(ToolbarBusTest, WithTheEditorGoneTheUserIsToldAndTheNextCommandStillRuns) {
  // The first insert runs before the server starts and only tells the user. The second runs after
  // Start and must reach the editor, so its insert is the one call in the log.
  prompts_.ExpectMessage("cannot be reached");
  Commands().InsertButton(StoreButton::kViewCart);
  ASSERT_TRUE(server_.Start("file:///shop.html"));
  Commands().InsertButton(StoreButton::kViewCart);
  EXPECT_EQ(server_.Calls(), std::vector<std::string>{ToolbarComponentMarkup(StoreButton::kViewCart, "/pictures",
                                                                             "<form>cart</form>")
                                                          .insert(0, "insert ")});
}

}  // namespace
}  // namespace quillcart
