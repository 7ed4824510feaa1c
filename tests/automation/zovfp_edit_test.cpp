// The component extension as the page editor uses it: the built libzovfp.so
// with the library's real dialogs, asking a stand-in editor on the session
// bus for the page's address.

#include <dlfcn.h>
#include <unistd.h>

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "quillcart_test_paths.h"
#include "services/command_steps.h"
#include "tests/automation/fake_editor_process.h"
#include "tests/support/fake_component_host.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using EditCallback = int32_t (*)(void*, void* const*);
using testing::Click;
using testing::ModalDriver;

// The build's bin folder, which holds libzovfp.so and the preview images.
const std::string kBin = std::string(QUILLCART_BINARY_DIR) + "/bin/";

class ZovfpEditTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    // Every test runs with the tutorial marked done and account 1234 ("Acme Widgets") stored.
    // RTLD_NOW makes an unresolved symbol fail here, at load, rather than in the middle of a test.
    MarkTutorialDone();
    UseAccount("1234", "Acme Widgets");
    library_ = dlopen((kBin + "libzovfp.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (library_) dlclose(library_);
  }

  // Looks up an exported edit callback by the name given and calls it with the fake host's handle
  // and attribute table. ModalDriver runs `action` on the modal window that opens. Returns the
  // callback's result, or -1 when the symbol is missing.
  int32_t Edit(const char* callback, std::function<void(QWidget*)> action) {
    auto edit = reinterpret_cast<EditCallback>(dlsym(library_, callback));
    EXPECT_NE(edit, nullptr) << callback;
    if (!edit) return -1;
    ModalDriver driver(std::move(action));
    int32_t result = edit(host_.handle(), host_.table());
    EXPECT_TRUE(driver.ran());
    return result;
  }

  void* library_ = nullptr;
  testing::FakeComponentHost host_;
  testing::FakeEditorProcess editor_{store_.folder() + "/calls.log"};
};

// Clicking Button1 accepts the dialog, and the callback returns 1. The host sees S-HTML read, then
// S-HTML, ClientSide and PREVIEW set in that order. The editor is asked only for the page's URL.
TEST_F(ZovfpEditTest, AcceptedDialogWritesTheThreeAttributesInOrder) {
  ASSERT_TRUE(editor_.Start("file:///shop/index.html"));
  ASSERT_EQ(Edit("zovgetorder_Edit",
                 [](QWidget* dialog) {
                   EXPECT_EQ(dialog->objectName().toStdString(), "TGetOrdersForm");
                   Click(dialog, "Button1");
                 }),
            1);
  ASSERT_EQ(host_.calls.size(), 4u);
  EXPECT_EQ(host_.calls[0], "get S-HTML");
  EXPECT_EQ(host_.calls[1].rfind("set S-HTML=<form method=\"POST\"", 0), 0u) << host_.calls[1];
  EXPECT_NE(host_.calls[1].find("name=\"zovaction\" value=\"getorders\""), std::string::npos);
  EXPECT_EQ(host_.calls[2], "set ClientSide=");
  EXPECT_EQ(host_.calls[3], "set PREVIEW=<img border=0 src=\"" + kBin + "zovgetorders.gif\">");
  EXPECT_EQ(editor_.Calls(), std::vector<std::string>{"url"});
}

TEST_F(ZovfpEditTest, CancelledDialogChangesNothing) {
  ASSERT_TRUE(editor_.Start("file:///shop/index.html"));
  host_.attributes = {{"S-HTML", "<form>kept</form>"}};
  // The name is looked up exactly as written. Clicking Button2 cancels: the callback returns 0,
  // the only host call is the first read, and the one attribute stays as it was.
  EXPECT_EQ(Edit("_zovshop_Edit", [](QWidget* dialog) { Click(dialog, "Button2"); }), 0);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"get S-HTML"});
  EXPECT_EQ(host_.attributes.size(), 1u);
}

// No editor process is started, so the purchase dialog must not open. A box whose label says
// "cannot be reached" opens instead; after OK the callback returns 0, and S-HTML has only been
// read.
TEST_F(ZovfpEditTest, WithoutTheEditorNoDialogOpensAndTheUserIsTold) {
  EXPECT_EQ(Edit("zovpur_Edit",
                 [](QWidget* box) {
                   EXPECT_NE(box->objectName().toStdString(), "TPurchaseForm");
                   bool told = false;
                   for (QLabel* label : box->findChildren<QLabel*>())
                     told = told || label->text().contains("cannot be reached");
                   EXPECT_TRUE(told);
                   testing::ClickButtonWithText(box, "OK");
                 }),
            0);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"get S-HTML"});
}

// The shipping-data callback starts no editor and needs none: it shows a box titled "Warning", and
// after OK it still returns 1 with two host calls.
TEST_F(ZovfpEditTest, ShippingPlaceholdersShowTheirWarning) {
  EXPECT_EQ(Edit("zovshipdata_Edit",
                 [](QWidget* box) {
                   EXPECT_EQ(box->windowTitle().toStdString(), "Warning");
                   testing::ClickButtonWithText(box, "OK");
                 }),
            1);
  EXPECT_EQ(host_.calls.size(), 2u);
}

}  // namespace
}  // namespace quillcart
