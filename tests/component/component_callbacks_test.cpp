/*
 * Tests the component callbacks EditComponent, ExpandComponent and ComponentPreview against a fake
 * host whose recorded calls and attributes show what each callback read and wrote. The fixture
 * stands in for the three services an edit needs. The dialog records the HTML and page address it
 * was given and, when accepted, overwrites the HTML buffer with edited_. The folder lookup copies
 * folder_, and the page-address lookup fails whenever url_error_ is set. Tests change these fields
 * before calling Edit, and the scripted prompter is told which message text to expect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "component/component_callbacks.h"
#include "tests/support/fake_component_host.h"
#include "tests/support/scripted_prompts.h"

namespace quillcart {
namespace {

using testing::FakeComponentHost;

class ComponentCallbacksTest : public ::testing::Test {
 protected:
  ComponentCallbacksTest() {
    // The edit sees the dialog's result only through the html buffer it passed in, which is why an
    // accepted dialog copies edited_ back into that buffer.
    services_.show_dialog = [this](StoreComponent button, char* html, char* page) {
      dialogs_.push_back(std::string(html) + " @ " + page);
      shown_button_ = button;
      if (accept_) std::strcpy(html, edited_.c_str());
      return accept_;
    };
    services_.library_folder = [this](char* folder) { std::strcpy(folder, folder_.c_str()); };
    // A non-empty url_error_ makes the lookup fail with that text, so a test can check that no
    // dialog opens without a page address.
    services_.page_url = [this](std::string& url, std::string& error) {
      if (!url_error_.empty()) {
        error = url_error_;
        return false;
      }
      url = "file:///home/designer/shop.html";
      return true;
    };
  }

  // Every edit goes through the fake host's handle and call table, so host_.calls records each
  // attribute get and set in order.
  int32_t Edit(StoreComponent component) {
    return EditComponent(component, host_.handle(), host_.table(), services_);
  }

  testing::ScriptedPrompter prompts_;
  FakeComponentHost host_;
  ComponentServices services_;
  std::vector<std::string> dialogs_;
  // Starts on a shipping component, which never opens the dialog, so the button test only passes
  // once the dialog really reports the button it was given.
  StoreComponent shown_button_ = StoreComponent::kShippingText;
  bool accept_ = true;
  std::string edited_ = "<form>new</form>";
  std::string folder_ = "/usr/lib/quillcart/";
  std::string url_error_;
};

struct PreviewCase {
  StoreComponent component;
  const char* picture;
  const char* fallback;
};

TEST(ComponentPreview, PictureInTheLibraryFolderOrTheFallbackText) {
  const PreviewCase cases[] = {
      {StoreComponent::kPurchase, "zovpurchase.gif", "<b>Purchase Button</b>"},
      {StoreComponent::kGetOrders, "zovgetorders.gif", "<b>Get Orders</b>"},
      {StoreComponent::kViewCart, "zovshopcart.gif", "<b>View Shopping Cart</b>"},
      {StoreComponent::kShippingText, "zovshiptext.gif", "<b>[Shipping Text]</b>"},
      {StoreComponent::kShippingControl, "zovshipdata.gif", "<b>[Shipping Control]</b>"},
  };
  // With a folder the preview is an img tag on folder plus picture, e.g.
  // src="/usr/lib/quillcart/zovpurchase.gif"; with an empty folder it is the bold fallback text.
  for (const PreviewCase& c : cases) {
    EXPECT_EQ(ComponentPreview(c.component, "/usr/lib/quillcart/"),
              std::string("<img border=0 src=\"/usr/lib/quillcart/") + c.picture + "\">");
    EXPECT_EQ(ComponentPreview(c.component, ""), c.fallback);
  }
}

TEST_F(ComponentCallbacksTest, AcceptedButtonWritesHtmlClientSideAndPreviewInThatOrder) {
  const std::pair<StoreComponent, const char*> buttons[] = {{StoreComponent::kPurchase, "zovpurchase.gif"},
                                                            {StoreComponent::kGetOrders, "zovgetorders.gif"},
                                                            {StoreComponent::kViewCart, "zovshopcart.gif"}};
  for (auto [button, picture] : buttons) {
    // Cleared per button so the expected list covers one edit: read S-HTML, write the edited HTML,
    // clear ClientSide, then set PREVIEW.
    host_.calls.clear();
    host_.attributes = {{"S-HTML", "<form>old</form>"}};
    EXPECT_EQ(Edit(button), 1);
    EXPECT_EQ(shown_button_, button);
    EXPECT_EQ(dialogs_.back(), "<form>old</form> @ file:///home/designer/shop.html");
    EXPECT_EQ(host_.calls, (std::vector<std::string>{
                               "get S-HTML", "set S-HTML=<form>new</form>", "set ClientSide=",
                               std::string("set PREVIEW=<img border=0 src=\"/usr/lib/quillcart/") + picture + "\">"}));
  }
}

TEST_F(ComponentCallbacksTest, CancelledDialogTouchesNoAttribute) {
  accept_ = false;
  host_.attributes = {{"S-HTML", "<form>old</form>"}};
  // A declined dialog returns 0 after the read of S-HTML and nothing else.
  EXPECT_EQ(Edit(StoreComponent::kPurchase), 0);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"get S-HTML"});
}

TEST_F(ComponentCallbacksTest, MissingHtmlOpensTheDialogForANewButtonWithTheFallbackPreview) {
  // With no S-HTML attribute and an empty library folder, the dialog opens on empty HTML and the
  // preview falls back to text.
  folder_.clear();
  EXPECT_EQ(Edit(StoreComponent::kViewCart), 1);
  EXPECT_EQ(dialogs_.back(), " @ file:///home/designer/shop.html");
  EXPECT_EQ(host_.attributes["PREVIEW"], "<b>View Shopping Cart</b>");
}

TEST_F(ComponentCallbacksTest, HtmlBeyondTheButtonBufferIsRefusedWithAMessage) {
  // 4095 characters plus the terminator fill a 4096-byte buffer, so 4095 is accepted while 4096 is
  // refused before any dialog opens, leaving dialogs_ at the one from the first edit.
  host_.attributes = {{"S-HTML", std::string(4095, 'a')}};
  EXPECT_EQ(Edit(StoreComponent::kPurchase), 1);  // the longest that fits
  host_.attributes = {{"S-HTML", std::string(4096, 'a')}};
  host_.calls.clear();
  prompts_.ExpectMessage("at most 4,095 characters");
  EXPECT_EQ(Edit(StoreComponent::kPurchase), 0);
  EXPECT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"get S-HTML"});
}

TEST_F(ComponentCallbacksTest, NoDialogOpensWithoutThePageAddress) {
  url_error_ = "The page editor cannot be reached: is quillcart-editor running?";
  prompts_.ExpectMessage("cannot be reached");
  // The address is looked up after S-HTML is read and before the dialog, so a failure shows its
  // message and returns 0 with only the read recorded.
  EXPECT_EQ(Edit(StoreComponent::kGetOrders), 0);
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_EQ(host_.calls, std::vector<std::string>{"get S-HTML"});
}

TEST_F(ComponentCallbacksTest, ShippingPlaceholdersWarnOnceAndNeverWriteHtml) {
  const std::pair<StoreComponent, const char*> placeholders[] = {
      {StoreComponent::kShippingText,
       "You cannot edit this control.  Place it where you want to display the Shipping Prompt."},
      {StoreComponent::kShippingControl,
       "You cannot edit this control.  Place it where you want to display the Shipping control."}};
  // Placeholders show an ownerless Warning and return 1 without reading S-HTML or opening a
  // dialog, setting only ClientSide and PREVIEW; rfind at position 0 checks that the second call
  // starts with the PREVIEW prefix.
  for (auto [placeholder, warning] : placeholders) {
    host_.calls.clear();
    prompts_.ExpectMessage(warning);
    EXPECT_EQ(Edit(placeholder), 1);
    EXPECT_EQ(prompts_.shown().back().text, warning);
    EXPECT_EQ(prompts_.shown().back().caption, "Warning");
    EXPECT_EQ(prompts_.shown().back().owner, nullptr);
    ASSERT_EQ(host_.calls.size(), 2u);
    EXPECT_EQ(host_.calls[0], "set ClientSide=");
    EXPECT_EQ(host_.calls[1].rfind("set PREVIEW=", 0), 0u);
  }
  EXPECT_TRUE(dialogs_.empty());
}

TEST_F(ComponentCallbacksTest, ExpandWritesOnlyThePlaceholdersHtml) {
  // A button component writes nothing and returns non-zero, while both shipping placeholders write
  // their S-HTML and return 7, a missing S-HTML being written as empty text.
  EXPECT_NE(ExpandComponent(StoreComponent::kPurchase, host_.handle(), host_.handle(), host_.table()), 0);
  EXPECT_TRUE(host_.calls.empty());
  host_.attributes = {{"S-HTML", "<select name=ship></select>"}};
  EXPECT_EQ(ExpandComponent(StoreComponent::kShippingControl, host_.handle(), host_.handle(), host_.table()), 7);
  EXPECT_EQ(host_.output, "<select name=ship></select>");
  host_.attributes.clear();
  EXPECT_EQ(ExpandComponent(StoreComponent::kShippingText, host_.handle(), host_.handle(), host_.table()), 7);
  EXPECT_EQ(host_.calls.back(), "write ");  // never a null text to the host
}

}  // namespace
}  // namespace quillcart
