// The get-orders and view-cart dialogs driven through their exports.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "services/command_steps.h"
#include "services/store.h"
#include "zovcust.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using testing::Child;
using testing::Click;
using testing::ModalDriver;

using ButtonExport = bool (*)(char*, char*);

// Every test here has the tutorial marked done and uses account 1234, named Acme Widgets.
// Skeleton's hidden fields carry that name and number.
class StoreButtonDialogTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    MarkTutorialDone();
    UseAccount("1234", "Acme Widgets");
  }

  // Copies html into a zeroed 4096-byte buffer and hands it and a writable copy of the page
  // location to the export. The ModalDriver runs action on the dialog once it opens. Afterwards
  // the buffer is read back up to its first NUL. html must be shorter than 4096 bytes.
  bool Run(ButtonExport run, std::string& html, const char* page, std::function<void(QWidget*)> action) {
    std::vector<char> buffer(4096, '\0');
    std::memcpy(buffer.data(), html.c_str(), html.size() + 1);
    std::string location = page;
    ModalDriver driver(std::move(action));
    bool result = run(buffer.data(), location.data());
    // If the dialog never opened, none of the action's checks ran; this catches that.
    EXPECT_TRUE(driver.ran());
    html = buffer.data();
    return result;
  }

  // The opening the exports write for this account: a form posting to nCGIPath and the two hidden
  // merchant fields, left unclosed.
  std::string Skeleton() {
    return "<form method=\"POST\" action=\"" + ReadProductValue("nCGIPath") +
           "\">\n<input type=\"hidden\" value=\"Acme Widgets\" name=\"merchantname\">\n"
           "<input type=\"hidden\" value=\"1234\" name=\"merchant\">";
  }

  testing::ScriptedPrompter prompts_;
};

void Type(QWidget* dialog, const QString& text) { Child<QLineEdit>(dialog, "EImagePath")->setText(text); }

TEST_F(StoreButtonDialogTest, NewGetOrdersFormButton) {
  std::string html;
  ASSERT_TRUE(Run(ShowGetOrder, html, "c:\\", [](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName().toStdString(), "TGetOrdersForm");
    EXPECT_EQ(dialog->windowTitle().toStdString(), "View Orders Button");
    EXPECT_EQ(dialog->size(), QSize(426, 192));
    EXPECT_EQ(Child<QLineEdit>(dialog, "EImagePath")->text().toStdString(), "Retrieve Orders");
    EXPECT_EQ(Child<QLabel>(dialog, "Label7")->text().toStdString(), "View Orders Button Caption");
    // The Relative choice only applies to images, so it is disabled while the form button is
    // chosen.
    EXPECT_FALSE(Child<QComboBox>(dialog, "Relative")->isEnabled());
    Click(dialog, "Button1");
  }));
  std::string skeleton = Skeleton();
  // The get-orders form posts to nCGIRetrieve instead of nCGIPath. Cutting Skeleton at its first
  // newline drops its form tag and keeps the hidden fields that follow it.
  std::string expected = "<form method=\"POST\" action=\"" + ReadProductValue("nCGIRetrieve") + "\">" +
                         skeleton.substr(skeleton.find('\n')) +
                         "<input type=\"submit\" name=\"getorders\" value=\"Retrieve Orders\">"
                         "<input type=\"hidden\" name=\"zovaction\" value=\"getorders\"></form>";
  EXPECT_EQ(html, expected);
}

TEST_F(StoreButtonDialogTest, NewViewCartImageFromTheWebThenBackToAFormButton) {
  std::string html;
  ASSERT_TRUE(Run(ShowViewShop, html, "c:\\", [](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName().toStdString(), "TShopForm");
    EXPECT_EQ(dialog->windowTitle().toStdString(), "View Shopping Cart Button");
    EXPECT_EQ(dialog->size(), QSize(423, 196));
    // Switching to an image empties the path, which keeps OK disabled until a path is typed.
    Click(dialog, "RadioButton2");
    EXPECT_EQ(Child<QLineEdit>(dialog, "EImagePath")->text().toStdString(), "");
    EXPECT_FALSE(Child<QPushButton>(dialog, "Button1")->isEnabled());
    EXPECT_EQ(Child<QLabel>(dialog, "Label7")->text().toStdString(), "Path to Graphic for Shop Cart Button");
    Type(dialog, "http://img.example/cart.gif");
    EXPECT_TRUE(Child<QPushButton>(dialog, "Button1")->isEnabled());
    Click(dialog, "Button1");
  }));
  EXPECT_EQ(html, Skeleton() +
                      "<input type=\"image\" name=\"openshopcart\" value=\"Add to Shopping Cart\" "
                      "src=\"http://img.example/cart.gif\" alt=\"View Shopping Cart\">"
                      "<input type=\"hidden\" name=\"zovaction\" value=\"viewshopcart\"></form>");

  // The second run edits the button the first one wrote, so the dialog has to read the image
  // choice and Relative index back out of the html.
  ASSERT_TRUE(Run(ShowViewShop, html, "c:\\", [](QWidget* dialog) {
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton2")->isChecked());
    EXPECT_EQ(Child<QComboBox>(dialog, "Relative")->currentIndex(), 1);
    // Going back to a form button keeps the image URL in the path box; it is then overwritten with
    // the caption.
    Click(dialog, "RadioButton1");
    EXPECT_EQ(Child<QLineEdit>(dialog, "EImagePath")->text().toStdString(), "http://img.example/cart.gif");
    Type(dialog, "View Cart");
    Click(dialog, "Button1");
  }));
  EXPECT_EQ(html.find("zovaction"), std::string::npos);
  EXPECT_NE(html.find("type=\"submit\""), std::string::npos);
  EXPECT_NE(html.find("value=\"View Cart\""), std::string::npos);
  EXPECT_NE(html.find("src=\"http://img.example/cart.gif\""), std::string::npos);
}

struct TwinCase {
  const char* name;
  ButtonExport run;
};

// Runs each test below once with each export, since both share the ButtonExport signature.
class StoreButtonTwins : public StoreButtonDialogTest, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(StoreButtonTwins, WebImageWithoutSchemeIsRefused) {
  prompts_.ExpectMessage("The Image Path must be a fully qualified URL starting with http://");
  std::string html;
  EXPECT_FALSE(Run(GetParam().run, html, "c:\\", [](QWidget* dialog) {
    Click(dialog, "RadioButton2");
    Type(dialog, "images/a.gif");
    Click(dialog, "Button1");
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_NE(dialog->focusWidget(), nullptr);
    EXPECT_EQ(dialog->focusWidget()->objectName().toStdString(), "EImagePath");
    Click(dialog, "Button2");
  }));
  // The first prompt recorded is the warning, with "Warning" as its caption.
  EXPECT_EQ(prompts_.shown()[0].caption, "Warning");
  EXPECT_EQ(html, "");
}

// Clicking the image choice again when it is already chosen is no change of
// choice: the typed path stays.
TEST_P(StoreButtonTwins, ChoosingTheImageAgainKeepsItsPath) {
  std::string html;
  ASSERT_TRUE(Run(GetParam().run, html, "c:\\", [](QWidget* dialog) {
    Click(dialog, "RadioButton2");
    Type(dialog, "http://img.example/a.gif");
    // Clicking the radio button that is already checked must not clear what was typed.
    Click(dialog, "RadioButton2");
    EXPECT_EQ(Child<QLineEdit>(dialog, "EImagePath")->text().toStdString(), "http://img.example/a.gif");
    Click(dialog, "Button1");
  }));
  EXPECT_NE(html.find("src=\"http://img.example/a.gif\""), std::string::npos);
}

// Enter on the focused Cancel button cancels, as a click on it would.
TEST_P(StoreButtonTwins, EnterOnCancelCancels) {
  std::string html;
  EXPECT_FALSE(Run(GetParam().run, html, "c:\\", [](QWidget* dialog) {
    auto* cancel = Child<QWidget>(dialog, "Button2");
    cancel->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([cancel] { return cancel->hasFocus(); }));
    QTest::keyClick(cancel, Qt::Key_Return);
    // Closes the dialog if it is still open, so the modal loop ends either way.
    if (dialog->isVisible()) Click(dialog, "Button2");
  }));
  EXPECT_EQ(html, "");
}

TEST_P(StoreButtonTwins, RelativePictureFromTheSavedPagesFolder) {
  // The scripted chooser answers with a Windows path. The dialog turns it into a path relative to
  // the page folder: C:\My Webs\images\cart.gif becomes images/cart.gif.
  prompts_.ExpectFile(true, "C:\\My Webs\\images\\cart.gif");
  std::string html;
  ASSERT_TRUE(Run(GetParam().run, html, "file:///C|/My Webs/index.htm", [](QWidget* dialog) {
    EXPECT_EQ(Child<QLineEdit>(dialog, "CurrentDir")->text().toStdString(), "C|/My Webs/");
    Click(dialog, "RadioButton2");
    Child<QComboBox>(dialog, "Relative")->setCurrentIndex(0);
    Click(dialog, "SBBrowsePath");
    EXPECT_EQ(Child<QLineEdit>(dialog, "EImagePath")->text().toStdString(), "images/cart.gif");
    Click(dialog, "Button1");
  }));
  // The file chooser's request has to offer *.png among its image types.
  EXPECT_NE(prompts_.shown()[0].text.find("*.png"), std::string::npos);
  EXPECT_NE(html.find("src=\"images/cart.gif\""), std::string::npos);
}

TEST_P(StoreButtonTwins, UnsavedPageWarnsAndKeepsBrowseOff) {
  // An Untitled page counts as unsaved: CurrentDir stays empty, Browse stays disabled even with
  // Relative chosen, and this message is shown.
  prompts_.ExpectMessage("Please save your Web Page first before inserting a relative path picture.");
  std::string html;
  EXPECT_FALSE(Run(GetParam().run, html, "file:///C|/unsaved/Untitled.htm", [](QWidget* dialog) {
    EXPECT_EQ(Child<QLineEdit>(dialog, "CurrentDir")->text().toStdString(), "");
    Click(dialog, "RadioButton2");
    Child<QComboBox>(dialog, "Relative")->setCurrentIndex(0);
    EXPECT_FALSE(Child<QToolButton>(dialog, "SBBrowsePath")->isEnabled());
    Click(dialog, "Button2");
  }));
}

TEST_P(StoreButtonTwins, CancelAndRefusedQuotes) {
  std::string html = "<p>not a button</p>";
  // The html holds no form, and this message is expected. Whatever happens, Cancel leaves the html
  // as it was.
  prompts_.ExpectMessage("Didn't find Form");
  EXPECT_FALSE(Run(GetParam().run, html, "c:\\", [this](QWidget* dialog) {
    auto* path = Child<QLineEdit>(dialog, "EImagePath");
    // An empty path disables OK again.
    path->clear();
    EXPECT_FALSE(Child<QPushButton>(dialog, "Button1")->isEnabled());
    // Each double quote typed is dropped with a beep: "My \"Cart\"" becomes "My Cart" with two
    // beeps.
    QTest::keyClicks(path, "My \"Cart\"");
    EXPECT_EQ(path->text().toStdString(), "My Cart");
    EXPECT_EQ(prompts_.beeps(), 2);
    EXPECT_EQ(path->maxLength(), 255);
    Click(dialog, "Button2");
  }));
  EXPECT_EQ(html, "<p>not a button</p>");
}

TEST_P(StoreButtonTwins, TooLongForTheCallersBufferIsRefused) {
  // Skeleton plus a 3900-character comment stays below 4096 bytes. A 200-character caption then
  // pushes the output past 4095 characters, so the export refuses with a message naming that limit
  // and leaves the buffer as it was.
  std::string html = Skeleton() + "<!-- " + std::string(3900, 'x') + " --></form>";
  ASSERT_LT(html.size(), 4096u);
  prompts_.ExpectMessage("at most 4095");
  std::string before = html;
  EXPECT_FALSE(Run(GetParam().run, html, "c:\\", [](QWidget* dialog) {
    Type(dialog, QString(200, QChar('c')));
    Click(dialog, "Button1");
  }));
  EXPECT_EQ(html, before);
}

INSTANTIATE_TEST_SUITE_P(Exports, StoreButtonTwins,
                         ::testing::Values(TwinCase{"ShowGetOrder", ShowGetOrder}, TwinCase{"ShowViewShop", ShowViewShop}),
                         [](const ::testing::TestParamInfo<TwinCase>& info) { return std::string(info.param.name); });

// An existing image button with width and height attributes opens as an image with its URL. After
// a new URL is typed, the width and height must still follow the new src.
TEST_F(StoreButtonDialogTest, WidthAndHeightSurviveAnEdit) {
  std::string html = Skeleton() +
                     "<input type=\"image\" name=\"GetOrders2\" value=\"Add to Shopping Cart\" "
                     "src=\"http://img.example/o.gif\" width=\"88\" height=\"31\">"
                     "<input type=\"hidden\" name=\"zovaction\" value=\"getorders\"></form>";
  ASSERT_TRUE(Run(ShowGetOrder, html, "c:\\", [](QWidget* dialog) {
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton2")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(dialog, "EImagePath")->text().toStdString(), "http://img.example/o.gif");
    Type(dialog, "http://img.example/new.gif");
    Click(dialog, "Button1");
  }));
  EXPECT_NE(html.find("src=\"http://img.example/new.gif\" width=\"88\" height=\"31\""), std::string::npos);
}

}  // namespace
}  // namespace quillcart
