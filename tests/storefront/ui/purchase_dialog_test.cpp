// The purchase button dialog driven through its export, as a page editor
// calls it: a 4,096-byte buffer in, the finished HTML out.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "services/command_steps.h"
#include "services/endpoints.h"
#include "services/store.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_reader.h"
#include "storefront/purchase_writer.h"
#include "storefront/ui/list_grid.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"
#include "zovcust.h"

namespace quillcart {
namespace {

using testing::Child;
using testing::Click;
using testing::ModalDriver;

// Tests that open the purchase button dialog through ShowPurchase, drive it with a scripted
// action, and check both the dialog's state and the HTML left in the caller's buffer. Each test
// builds a ButtonBuffer, and Run installs a ModalDriver holding the action before calling the
// export, so the action runs while the dialog is modal and must end it with OK (Button1) or Cancel
// (Button2). The fixture starts every test with serial 1234 and merchant Acme Widgets.
// ScriptedPrompter prompts_ records each message, file prompt and beep, so tests can check what
// was shown and in what order.
void Type(QWidget* dialog, const char* name, const QString& text) {
  // When no line edit has this name nothing is typed, so a wrong name shows up only as a later
  // mismatch in the test.
  if (auto* box = Child<QLineEdit>(dialog, name)) box->setText(text);
}

QString Text(QWidget* dialog, const char* name) {
  auto* box = Child<QLineEdit>(dialog, name);
  // A missing box reads as an empty string, the same as an empty box.
  return box ? box->text() : QString();
}

// Stands in for the editor's fixed 4,096-byte character buffer that the export reads and then
// overwrites in place.
class ButtonBuffer {
 public:
  explicit ButtonBuffer(const std::string& html = "") : bytes_(4096, '\0') {
    // Copies the terminating NUL too, and the zero fill stands after it, so an empty html gives an
    // empty C string.
    std::memcpy(bytes_.data(), html.c_str(), html.size() + 1);
  }
  char* data() { return bytes_.data(); }
  // Reads only up to the first NUL, so the result is whatever the export left as a C string.
  std::string text() const { return bytes_.data(); }

 private:
  std::vector<char> bytes_;
};

class PurchaseDialogTest : public testing::StoreTest {
 protected:
  // Each test starts with serial 1234 and merchant Acme Widgets; the Label8 and Label9 checks read
  // these back, and WithoutAccountNothingOpens clears the serial.
  void SetUp() override {
    MarkTutorialDone();
    UseAccount("1234", "Acme Widgets");
  }

  // The driver must exist before ShowPurchase is called so the action is in place when the modal
  // dialog opens; the page is copied because the export takes a mutable char pointer.
  bool Run(ButtonBuffer& buffer, const char* page, std::function<void(QWidget*)> action) {
    ModalDriver driver(std::move(action));
    std::string location = page;
    bool result = ShowPurchase(buffer.data(), location.data());
    // Fails the test if the dialog never appeared, for example when the export returned without
    // opening it.
    EXPECT_TRUE(driver.ran());
    return result;
  }

  static std::string Hidden(const char* name, const char* value) {
    // Writes name before value, the order the writer uses for product fields; the merchant lines
    // in the expected output put value first.
    return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + value + "\">";
  }

  testing::ScriptedPrompter prompts_;
};

// Fills the four fields the OK checks demand for a minimal button; the price 12.5 comes out as
// "$12.5".
void FillB1(QWidget* dialog) {
  Type(dialog, "ESku", "B1");
  Type(dialog, "EDescription", "Blue mug");
  Type(dialog, "CPrice", "12.5");
  Type(dialog, "EWeight", "1");
}

TEST_F(PurchaseDialogTest, NewFormButtonFromAnEmptyBuffer) {
  ButtonBuffer buffer;
  // With an empty buffer the dialog opens with defaults: the text caption choice and no page
  // folder, because "c:\\" has none.
  bool ok = Run(buffer, "c:\\", [](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName().toStdString(), "TPurchaseForm");
    EXPECT_EQ(dialog->windowTitle(), "Edit Purchase Button");
    EXPECT_EQ(dialog->size(), QSize(592, 367));
    EXPECT_EQ(Text(dialog, "EImagePath"), "Add To Shopping Cart");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton1")->isChecked());
    EXPECT_EQ(Text(dialog, "CurrentDir"), "");
    EXPECT_EQ(Child<QLabel>(dialog, "Label8")->text(), "Merchant Name: Acme Widgets");
    EXPECT_EQ(Child<QLabel>(dialog, "Label9")->text(), "Serial Number: 1234");
    FillB1(dialog);
    Type(dialog, "EImagePath", "Add to Shopping Cart");
    Click(dialog, "Button1");
  });
  ASSERT_TRUE(ok);
  // The form action is taken from the stored endpoint setting, so the expected string reads that
  // setting instead of fixing a URL.
  std::string endpoint = ReadProductValue("nCGIPath");
  std::string expected = "<form method=\"POST\" action=\"" + endpoint +
                         "\">\n<input type=\"hidden\" value=\"Acme Widgets\" name=\"merchantname\">\n"
                         "<input type=\"hidden\" value=\"1234\" name=\"merchant\">"
                         "<input type=\"submit\" name=\"additem\" value=\"Add to Shopping Cart\">" +
                         Hidden("sku", "B1") + Hidden("price", "$12.5") + Hidden("description", "Blue mug") +
                         Hidden("weight", "1") + Hidden("ship_free", "no") + Hidden("zov_minimumquantity", "no") +
                         Hidden("taxable", "yes") + Hidden("zov_no_shopping_cart", "no") + "</form>";
  EXPECT_EQ(buffer.text(), expected);
  // A valid new button passes every check without a single message.
  EXPECT_TRUE(prompts_.shown().empty());
}

const char* const kDesignerButton =
    "<form method=\"POST\" action=\"http://cart.quillcart.example/o/order.dll\">\n"
    "<table border=\"0\"><tr><td><b>Blue mug</b> only $12.50!</td>\n<td>"
    "<input type=\"hidden\" value=\"Acme Widgets\" name=\"merchantname\">\n"
    "<input type=\"hidden\" value=\"1234\" name=\"merchant\">\n"
    "<input type=\"submit\" name=\"additem\" value=\"Buy it\"> <i>ships today</i>\n"
    "<input type=\"hidden\" name=\"sku\" value=\"B1\">\n"
    "<input type=\"hidden\" name=\"price\" value=\"$12.5\">\n"
    "<input type=\"hidden\" name=\"description\" value=\"Blue mug\">\n"
    "<input type=\"hidden\" name=\"weight\" value=\"2\">\n"
    "<input type=\"hidden\" name=\"ship_free\" value=\"no\">\n"
    "<input type=\"hidden\" name=\"zov_minimumquantity\" value=\"no\">\n"
    "<input type=\"hidden\" name=\"taxable\" value=\"yes\">\n"
    "<input type=\"hidden\" name=\"zov_no_shopping_cart\" value=\"no\">\n"
    "</td></tr></table>\n</form>";

TEST_F(PurchaseDialogTest, EditingKeepsTheDesignersMarkup) {
  // Sets the stored endpoint to the action the designer's form already uses.
  WriteProductValue("nCGIPATH", "http://cart.quillcart.example/o/order.dll");
  ButtonBuffer buffer(kDesignerButton);
  bool ok = Run(buffer, "file:///C|/My Webs/index.htm", [](QWidget* dialog) {
    EXPECT_EQ(Text(dialog, "ESku"), "B1");
    EXPECT_EQ(Text(dialog, "EImagePath"), "Buy it");
    EXPECT_EQ(Text(dialog, "EWeight"), "2");
    Type(dialog, "CPrice", "15");
    Click(dialog, "Button1");
  });
  ASSERT_TRUE(ok);
  std::string expected = kDesignerButton;
  // 13 is the length of value="$12.5" (6 + 1 + 5 + 1), so only the price attribute changes and the
  // table, bold text and italic note stay byte for byte.
  expected.replace(expected.find("value=\"$12.5\""), 13, "value=\"$15\"");
  EXPECT_EQ(buffer.text(), expected);
}

TEST_F(PurchaseDialogTest, CancelLeavesTheBuffer) {
  // Covers both a new button and an edit: Cancel returns false and leaves the buffer as it was,
  // even after a field was typed into.
  for (const char* html : {"", kDesignerButton}) {
    ButtonBuffer buffer(html);
    EXPECT_FALSE(Run(buffer, "c:\\", [](QWidget* dialog) {
      Type(dialog, "ESku", "changed");
      Click(dialog, "Button2");
    }));
    EXPECT_EQ(buffer.text(), html);
  }
}

// Enter on the focused Cancel button cancels, as a click on it would.
TEST_F(PurchaseDialogTest, EnterOnCancelCancels) {
  ButtonBuffer buffer;
  EXPECT_FALSE(Run(buffer, "c:\\", [](QWidget* dialog) {
    FillB1(dialog);
    auto* cancel = Child<QWidget>(dialog, "Button2");
    cancel->setFocus();
    // Focus changes only after events are processed, so the test waits before it sends the key.
    ASSERT_TRUE(QTest::qWaitFor([cancel] { return cancel->hasFocus(); }));
    QTest::keyClick(cancel, Qt::Key_Return);
    // If Enter did not close the dialog, this click ends the modal loop so the test cannot hang;
    // Enter landing on OK would instead write a button and make the check below fail.
    if (dialog->isVisible()) Click(dialog, "Button2");
  }));
  EXPECT_EQ(buffer.text(), "");
}

TEST_F(PurchaseDialogTest, WithoutAccountNothingOpens) {
  // With no serial the export returns false straight away, so no ModalDriver is set up and the
  // buffer keeps "keep".
  WriteProductValue("CurrentSerial", "");
  ButtonBuffer buffer("keep");
  char page[] = "c:\\";
  EXPECT_FALSE(ShowPurchase(buffer.data(), page));
  EXPECT_EQ(buffer.text(), "keep");
}

// One refused OK: set_up leaves the dialog so that exactly this check fails, message is the
// warning expected, page is the tab index shown afterwards and focus is the object name of the box
// given focus.
struct OkCheckCase {
  const char* name;
  void (*set_up)(QWidget* dialog);
  const char* message;
  int page;
  const char* focus;
};

class PurchaseOkChecks : public PurchaseDialogTest, public ::testing::WithParamInterface<OkCheckCase> {};

// Each case fills just enough for the earlier checks to pass, so together the cases pin down the
// order: caption, identifier, description, continue link, web image path, then price.
TEST_P(PurchaseOkChecks, RefuseInOrderAndKeepTheDialogOpen) {
  const OkCheckCase& c = GetParam();
  prompts_.ExpectMessage(c.message);
  ButtonBuffer buffer;
  EXPECT_FALSE(Run(buffer, "c:\\", [&c](QWidget* dialog) {
    c.set_up(dialog);
    Click(dialog, "Button1");
    EXPECT_TRUE(dialog->isVisible());
    // A refusal switches to the tab holding the bad field, so the user can see it.
    EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl1")->currentIndex(), c.page);
    ASSERT_NE(dialog->focusWidget(), nullptr);
    EXPECT_EQ(dialog->focusWidget()->objectName().toStdString(), c.focus);
    Click(dialog, "Button2");
  }));
  // Exactly one warning means the checks stop at the first failure and do not go on to stack
  // further messages.
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].caption, "Warning");
  EXPECT_EQ(buffer.text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PurchaseOkChecks,
    ::testing::Values(
        OkCheckCase{"CaptionOrPicture", [](QWidget* d) { Type(d, "EImagePath", ""); },
                    "You must enter a Caption or Picture for your Purchase Button", 0, "EImagePath"},
        OkCheckCase{"ProductIdentifier", [](QWidget* d) { Type(d, "EDescription", ""); },
                    "You must enter a Product Identifier", 0, "ESku"},
        OkCheckCase{"LineDescription",
                    [](QWidget* d) {
                      // Only the identifier is filled, so the description check is the first to
                      // fail, ahead of the bad continue link typed below.
                      Type(d, "ESku", "B1");
                      Click(d, "rbContinueShopOn");
                      Type(d, "EContinueShopping", "shop.example/more.htm");
                    },
                    "You must enter a Line Description", 0, "EDescription"},
        OkCheckCase{"ContinueShoppingLink",
                    [](QWidget* d) {
                      FillB1(d);
                      Click(d, "rbContinueShopOn");
                      Type(d, "EContinueShopping", "shop.example/more.htm");
                      // Both the continue link and the image path lack a scheme; the link is
                      // reported, on tab 4, so it is checked before the image path.
                      Click(d, "RadioButton2");
                      Type(d, "EImagePath", "images/a.gif");
                    },
                    "The Continue Shopping link must be a fully qualified URL starting with http://", 4,
                    "EContinueShopping"},
        OkCheckCase{"WebImagePath",
                    [](QWidget* d) {
                      FillB1(d);
                      Click(d, "RadioButton2");
                      // The "c:\\" page has no folder, so a picture path without a scheme is
                      // refused here.
                      Type(d, "EImagePath", "images/a.gif");
                    },
                    "The Image Path must be a fully qualified URL starting with http://", 0, "EImagePath"},
        OkCheckCase{"PriceBelowNothing",
                    [](QWidget* d) {
                      FillB1(d);
                      Type(d, "CPrice", "-5");
                    },
                    "The Product Price must be a number from 0 to 99999999.99", 0, "CPrice"},
        OkCheckCase{"PriceBeyondAnyOrder",
                    [](QWidget* d) {
                      FillB1(d);
                      // A value far above the top of the range is refused with the same message as
                      // a negative one.
                      Type(d, "CPrice", "92233720368547758.07");
                    },
                    "The Product Price must be a number from 0 to 99999999.99", 0, "CPrice"}),
    [](const ::testing::TestParamInfo<OkCheckCase>& info) { return std::string(info.param.name); });

TEST_F(PurchaseDialogTest, ContinueLinkWithSchemeInCapitalsIsTaken) {
  ButtonBuffer buffer;
  ASSERT_TRUE(Run(buffer, "c:\\", [](QWidget* dialog) {
    FillB1(dialog);
    Click(dialog, "rbContinueShopOn");
    // Turning the link option on enables its box.
    EXPECT_TRUE(Child<QLineEdit>(dialog, "EContinueShopping")->isEnabled());
    // The scheme test ignores letter case and accepts https as well as http.
    Type(dialog, "EContinueShopping", "HTTPS://shop.example/");
    Click(dialog, "Button1");
  }));
  EXPECT_NE(buffer.text().find("name=\"continue_shopping\" value=\"HTTPS://shop.example/\""), std::string::npos);
}

TEST_F(PurchaseDialogTest, DefaultContinueLinkEmptiesTheBox) {
  ButtonBuffer buffer;
  ASSERT_TRUE(Run(buffer, "c:\\", [](QWidget* dialog) {
    FillB1(dialog);
    Click(dialog, "rbContinueShopOn");
    Type(dialog, "EContinueShopping", "no scheme");
    // Turning the option off clears and disables the box, so the unschemed text is never checked
    // or written.
    Click(dialog, "rbContinueShopOff");
    EXPECT_EQ(Text(dialog, "EContinueShopping"), "");
    EXPECT_FALSE(Child<QLineEdit>(dialog, "EContinueShopping")->isEnabled());
    Click(dialog, "Button1");
  }));
  EXPECT_EQ(buffer.text().find("continue_shopping"), std::string::npos);
}

TEST_F(PurchaseDialogTest, ABadWeightIsReportedAndTheButtonStillWritten) {
  // An empty weight gives a parse message with caption "Testing"; it neither blocks OK nor
  // replaces the weight already in the button.
  prompts_.ExpectMessage("'' is not a valid floating point value");
  ButtonBuffer buffer(kDesignerButton);
  ASSERT_TRUE(Run(buffer, "c:\\", [](QWidget* dialog) {
    Type(dialog, "EWeight", "");
    Type(dialog, "ESku", "B2");
    Click(dialog, "Button1");
  }));
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].caption, "Testing");
  EXPECT_NE(buffer.text().find("name=\"sku\" value=\"B2\""), std::string::npos);
  // The weight stays at 2 from the designer's button, while the identifier change is still
  // written.
  EXPECT_NE(buffer.text().find("name=\"weight\" value=\"2\""), std::string::npos);
}

TEST_F(PurchaseDialogTest, PageFolderAndTheRelativePathOfAChosenPicture) {
  // The scripted file prompt answers with this Windows path as if the user had chosen it.
  prompts_.ExpectFile(true, "C:\\My Webs\\images\\a.gif");
  ButtonBuffer buffer;
  ASSERT_TRUE(Run(buffer, "file:///C|/My Webs/index.htm", [](QWidget* dialog) {
    EXPECT_EQ(Text(dialog, "CurrentDir"), "C|/My Webs/");
    FillB1(dialog);
    Click(dialog, "RadioButton2");
    // Moving from the text caption to the image choice empties the caption box.
    EXPECT_EQ(Text(dialog, "EImagePath"), "");
    EXPECT_EQ(Child<QLabel>(dialog, "Label7")->text(), "Path to a Graphic for the Purchase Button");
    // Index 0 of Relative is the relative choice; with a page folder known, browsing is enabled.
    Child<QComboBox>(dialog, "Relative")->setCurrentIndex(0);
    auto* browse = Child<QToolButton>(dialog, "SBBrowsePath");
    ASSERT_TRUE(browse->isEnabled());
    browse->click();
    // The chosen file is made relative to the page folder: "C:\My Webs\images\a.gif" under "C|/My
    // Webs/" becomes "images/a.gif" with forward slashes.
    EXPECT_EQ(Text(dialog, "EImagePath"), "images/a.gif");
    Click(dialog, "Button1");
  }));
  ASSERT_EQ(prompts_.shown().size(), 1u);
  // The file prompt starts in the page folder and lists GIF files among its filters.
  EXPECT_EQ(prompts_.shown()[0].start, "C|/My Webs/");
  EXPECT_NE(prompts_.shown()[0].text.find("GIF Image File (*.gif)|*.gif"), std::string::npos);
  EXPECT_NE(buffer.text().find("type=\"image\""), std::string::npos);
  EXPECT_NE(buffer.text().find("src=\"images/a.gif\""), std::string::npos);
}

// Clicking the image choice again when it is already chosen is no change of
// choice: the typed path stays.
TEST_F(PurchaseDialogTest, ChoosingTheImageAgainKeepsItsPath) {
  ButtonBuffer buffer;
  ASSERT_TRUE(Run(buffer, "c:\\", [](QWidget* dialog) {
    FillB1(dialog);
    Click(dialog, "RadioButton2");
    Type(dialog, "EImagePath", "http://img.example/a.gif");
    // A second click on the radio button that is already checked changes nothing, so the typed
    // path stays.
    Click(dialog, "RadioButton2");
    EXPECT_EQ(Text(dialog, "EImagePath"), "http://img.example/a.gif");
    Click(dialog, "Button1");
  }));
  EXPECT_NE(buffer.text().find("src=\"http://img.example/a.gif\""), std::string::npos);
}

TEST_F(PurchaseDialogTest, RelativePictureOnAnUnsavedPageWarns) {
  prompts_.ExpectMessage("Please save your Web Page first before inserting a relative path picture.");
  ButtonBuffer buffer;
  // "c:\\" gives no page folder, so choosing a relative picture warns and leaves browsing
  // disabled.
  EXPECT_FALSE(Run(buffer, "c:\\", [](QWidget* dialog) {
    Click(dialog, "RadioButton2");
    Child<QComboBox>(dialog, "Relative")->setCurrentIndex(0);
    EXPECT_FALSE(Child<QToolButton>(dialog, "SBBrowsePath")->isEnabled());
    Click(dialog, "RadioButton1");
    // Going back to the text caption restores the default caption and disables the relative
    // choice.
    EXPECT_EQ(Text(dialog, "EImagePath"), "Add To Shopping Cart");
    EXPECT_FALSE(Child<QComboBox>(dialog, "Relative")->isEnabled());
    Click(dialog, "Button2");
  }));
  EXPECT_EQ(prompts_.shown()[0].caption, "Warning");
}

// An image button with a picture beside the page, opened where the page has
// no folder: the warning comes while the dialog is filled.
TEST_F(PurchaseDialogTest, RelativePictureWarnsWhileFilling) {
  prompts_.ExpectMessage("Please save your Web Page first before inserting a relative path picture.");
  std::string html = kDesignerButton;
  // 43 is the length of type="submit" name="additem" value="Buy it" (13 + 1 + 14 + 1 + 14), so the
  // submit input becomes an image input with a relative src.
  html.replace(html.find("type=\"submit\" name=\"additem\" value=\"Buy it\""), 43,
               "type=\"image\" name=\"additem\" src=\"images/a.gif\"");
  ButtonBuffer buffer(html);
  EXPECT_FALSE(Run(buffer, "c:\\", [this](QWidget* dialog) {
    // The warning was already shown while the dialog was being filled, before the action started.
    EXPECT_EQ(prompts_.shown().size(), 1u);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton2")->isChecked());
    EXPECT_EQ(Text(dialog, "EImagePath"), "images/a.gif");
    EXPECT_EQ(Child<QComboBox>(dialog, "Relative")->currentIndex(), 0);
    EXPECT_TRUE(Child<QComboBox>(dialog, "Relative")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>(dialog, "SBBrowsePath")->isEnabled());
    Click(dialog, "Button2");
  }));
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].caption, "Warning");
}

TEST_F(PurchaseDialogTest, PriceBoxShowsTwoDecimals) {
  ButtonBuffer buffer(kDesignerButton);
  EXPECT_FALSE(Run(buffer, "c:\\", [](QWidget* dialog) {
    // Focus events need an active window, so the dialog is activated before it waits for focus and
    // formatting.
    dialog->activateWindow();
    // A loaded price of 12.5 is shown as "12.50".
    EXPECT_TRUE(QTest::qWaitFor([dialog] { return Text(dialog, "CPrice") == "12.50"; }));
    auto* price = Child<QLineEdit>(dialog, "CPrice");
    price->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([price] { return price->hasFocus(); }));
    price->setText("7");
    Child<QLineEdit>(dialog, "ESku")->setFocus();
    // Leaving the box formats the typed "7" as "7.00".
    EXPECT_TRUE(QTest::qWaitFor([price] { return price->text() == "7.00"; }));
    Click(dialog, "Button2");
  }));
}

TEST_F(PurchaseDialogTest, RefusedKeysBeep) {
  ButtonBuffer buffer;
  EXPECT_FALSE(Run(buffer, "c:\\", [this](QWidget* dialog) {
    auto* sku = Child<QLineEdit>(dialog, "ESku");
    QTest::keyClicks(sku, "A'1\"");
    EXPECT_EQ(sku->text(), "A1");
    auto* weight = Child<QLineEdit>(dialog, "EWeight");
    weight->clear();
    QTest::keyClicks(weight, "1.5kg-2345678");
    // The refusals are the two quotes in the identifier, "k" and "g" in the weight and the dot in
    // the width, five beeps in all, so "5678", cut off by the seven-character limit, adds none.
    EXPECT_EQ(weight->text(), "1.5-234");  // at most 7 characters
    auto* width = Child<QLineEdit>(dialog, "EPersonalWidth");
    // Enabled by hand so that its filter can be typed into without turning on its option.
    width->setEnabled(true);
    width->clear();
    QTest::keyClicks(width, "4.2");
    EXPECT_EQ(width->text(), "42");
    EXPECT_EQ(prompts_.beeps(), 5);
    Click(dialog, "Button2");
  }));
}

TEST_F(PurchaseDialogTest, TooLongForTheCallersBufferIsRefused) {
  std::string big = std::string(kDesignerButton);
  // Adds about 3,000 characters of comment before the form's end, so a long description pushes the
  // output past what the caller's buffer can hold.
  big.insert(big.find("</form>"), "<!-- " + std::string(3000, 'x') + " -->\n");
  ASSERT_LT(big.size(), 4096u);
  prompts_.ExpectMessage("at most 4095");
  ButtonBuffer buffer(big);
  EXPECT_FALSE(Run(buffer, "c:\\", [](QWidget* dialog) {
    Type(dialog, "EDescription", QString(700, QChar('d')));
    Click(dialog, "Button1");
  }));
  // The refusal leaves the caller's buffer exactly as it came in.
  EXPECT_EQ(buffer.text(), big);
}

// The caller's buffer holds 4,095 characters and the NUL: exactly that much
// is handed back, one more is refused.
TEST_F(PurchaseDialogTest, TheLimitIsExactlyFourThousandNinetyFive) {
  std::string big = std::string(kDesignerButton);
  big.insert(big.find("</form>"), "<!-- " + std::string(3000, 'x') + " -->\n");
  // Each run starts again from the same large button and keeps the resulting text in out, whether
  // OK succeeded or not.
  auto run_with = [&](int description_length, std::string& out) {
    ButtonBuffer buffer(big);
    bool ok = Run(buffer, "c:\\", [description_length](QWidget* dialog) {
      Type(dialog, "EDescription", QString(description_length, QChar('d')));
      Click(dialog, "Button1");
    });
    out = buffer.text();
    return ok;
  };
  std::string out;
  ASSERT_TRUE(run_with(1, out));
  // This assumes each extra description character adds one output character; for example, an
  // output of 3,500 characters with a one-character description gives 1 + 595 = 596 characters,
  // which fills 4,095 exactly.
  int fitting = 1 + (4095 - static_cast<int>(out.size()));
  ASSERT_GT(fitting, 1);
  ASSERT_LE(fitting, 799);
  ASSERT_TRUE(run_with(fitting, out));
  EXPECT_EQ(out.size(), 4095u);
  prompts_.ExpectMessage("at most 4095");
  // One character more is refused and the buffer is left as it came in.
  EXPECT_FALSE(run_with(fitting + 1, out));
  EXPECT_EQ(out, big);
}

TEST_F(PurchaseDialogTest, OptionsAndDiscountsReachTheButton) {
  ButtonBuffer buffer;
  ASSERT_TRUE(Run(buffer, "c:\\", [](QWidget* dialog) {
    FillB1(dialog);
    auto* pages = Child<QTabWidget>(dialog, "PageControl1");
    pages->setCurrentIndex(1);
    // Turning options on shows the grid's label editor for the first row.
    Click(dialog, "CBEnableMOptions");
    auto* label = Child<QLineEdit>(dialog, "gridEdit");
    ASSERT_TRUE(label->isVisible());
    label->setText("Size");
    // The first row's label is written as the option's name, in rname.
    Click(dialog, "SBAddItem");
    label->setText("Large");
    // Tab moves from the label cell to the price cell of the same row.
    QTest::keyClick(label, Qt::Key_Tab);
    auto* price = Child<QLineEdit>(dialog, "gridPrice");
    ASSERT_TRUE(price->isVisible());
    price->setText("2");
    pages->setCurrentIndex(3);
    Click(dialog, "CBEnableQDiscount");
    auto* quantity = Child<QLineEdit>(dialog, "gridQEdit");
    quantity->setText("10");
    QTest::keyClick(quantity, Qt::Key_Tab);
    Child<QLineEdit>(dialog, "gridQPrice")->setText("4.5");
    Click(dialog, "Button1");
  }));
  EXPECT_NE(buffer.text().find("rname=\"Size\""), std::string::npos);
  // The price 2 appears with a plus sign before the choice's label.
  EXPECT_NE(buffer.text().find("+2;Large;1"), std::string::npos);
  // Quantity discounts are written as quantity-price pairs, each ending in a semicolon.
  EXPECT_NE(buffer.text().find("name=\"quantity\" value=\"10-4.5;\""), std::string::npos);
}

// Rows typed with Enter alone: Enter after a price starts the next row at its
// label, the empty row it leaves at the end is never written, and a price
// that is not a number keeps the dialog open on its cell.
TEST_F(PurchaseDialogTest, RowsTypedWithEnterWriteNoEmptyChoiceAndABadPriceKeepsTheDialogOpen) {
  ButtonBuffer buffer;
  ASSERT_TRUE(Run(buffer, "c:\\", [this](QWidget* dialog) {
    FillB1(dialog);
    Child<QTabWidget>(dialog, "PageControl1")->setCurrentIndex(1);
    Click(dialog, "CBEnableMOptions");
    auto* label = Child<QLineEdit>(dialog, "gridEdit");
    auto* price = Child<QLineEdit>(dialog, "gridPrice");
    // Keys go to the box the grid has open, as they would with the focus.
    auto type = [label, price](const char* text) {
      // Only one cell editor is open at a time, so the keys go to whichever of the two is visible.
      QLineEdit* box = price->isVisible() ? price : label;
      QTest::keyClicks(box, QString::fromLatin1(text));
      QTest::keyClick(box, Qt::Key_Return);
    };
    // Gives the option name "Size", then the row Small at 0 and the row Large at the non-number
    // "x2".
    for (const char* text : {"Size", "Small", "0", "Large", "x2"}) type(text);
    EXPECT_TRUE(label->isVisible() && !price->isVisible()) << "Enter after the last price starts a new row at its label";

    prompts_.ExpectMessage("'x2' is not a valid floating point value");
    Click(dialog, "Button1");
    EXPECT_TRUE(dialog->isVisible()) << "a refused price keeps the dialog open";
    EXPECT_EQ(prompts_.shown().back().caption, "Warning");
    EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl1")->currentIndex(), 1);
    ASSERT_TRUE(price->isVisible()) << "the refused cell is open again";
    // The grid reopens the cell that was refused, at this position.
    EXPECT_EQ(Child<ListGrid>(dialog, "gDraw")->editPosition(), 31);
    EXPECT_EQ(price->text(), QStringLiteral("x2"));

    // Selecting first makes the typed "2" replace "x2" instead of being added to it.
    price->selectAll();
    type("2");
    Click(dialog, "Button1");
  }));
  const std::string html = buffer.text();
  EXPECT_NE(html.find(">Small</option>"), std::string::npos) << html;
  EXPECT_NE(html.find("<option value=\"+2;Large;2\">Large</option>"), std::string::npos) << html;
  // The trailing empty row left after the last Enter produces no option.
  EXPECT_EQ(html.find("\"></option>"), std::string::npos) << "no blank choice for the shopper: " << html;
}

// Values read from a button go into the boxes whole: the length limits bound
// typing, and OK without a change gives the button back as it was.
TEST_F(PurchaseDialogTest, OkWithoutChangesKeepsLongValues) {
  PurchaseButton b;
  // These values are longer than the boxes allow for typing; the test shows they are loaded whole
  // and given back unchanged.
  b.sku = std::string(850, 's');
  b.description = std::string(820, 'd');
  b.caption = "Add to Shopping Cart";
  b.price = 12.5;
  b.weight = 1.234567;
  b.quantity_lock = 12.34567;
  b.personal_message = std::string(90, 'm');
  b.message_columns = 120;
  b.message_rows = 105;
  b.continue_shopping = "http://www.example.com/shop/" + std::string(39, 'c') + ".html";
  b.AddOption("Engraving", std::string(90, 'L'), 1);
  b.quantity_discount = true;
  b.quantity_discounts = "12345678-4.5;";
  ASSERT_EQ(b.continue_shopping.size(), 72u);
  std::string html = SkeletonForm("1234");
  WritePurchaseButton(b, html);
  ButtonBuffer buffer(html);
  ASSERT_TRUE(Run(buffer, "c:\\", [](QWidget* dialog) { Click(dialog, "Button1"); }));
  PurchaseButton read;
  // Reading the result back compares the fields and not the markup, so any rewriting of the markup
  // by OK does not matter here.
  ReadPurchaseButton(read, buffer.text());
  EXPECT_EQ(read.sku, b.sku);
  EXPECT_EQ(read.description, b.description);
  EXPECT_EQ(read.weight, b.weight);
  EXPECT_EQ(read.quantity_lock, b.quantity_lock);
  EXPECT_EQ(read.personal_message, b.personal_message);
  EXPECT_EQ(read.message_columns, 120);
  EXPECT_EQ(read.message_rows, 105);
  EXPECT_EQ(read.continue_shopping, b.continue_shopping);
  ASSERT_EQ(read.option_count, 1);
  EXPECT_EQ(read.options[0].label, b.options[0].label);
  EXPECT_EQ(read.quantity_discounts, b.quantity_discounts);
}

TEST_F(PurchaseDialogTest, LongPicturePathIsKeptInEveryButtonDialog) {
  // A path of 23 + 280 + 4 = 307 characters.
  const std::string picture = "http://www.example.com/" + std::string(280, 'p') + ".gif";
  PurchaseButton b;
  b.sku = "B1";
  b.description = "Blue mug";
  b.image_button = true;
  b.caption = picture;
  std::string html = SkeletonForm("1234");
  WritePurchaseButton(b, html);
  ButtonBuffer purchase(html);
  ASSERT_TRUE(Run(purchase, "c:\\", [](QWidget* dialog) { Click(dialog, "Button1"); }));
  EXPECT_NE(purchase.text().find("src=\"" + picture + "\""), std::string::npos);

  // The view-cart and get-orders dialogs are checked the same way, each with its own image input
  // name.
  for (bool (*show)(char*, char*) : {&ShowViewShop, &ShowGetOrder}) {
    const char* input = show == &ShowViewShop ? "openshopcart" : "getorders";
    ButtonBuffer button("<form method=\"POST\" action=\"x\"><input type=\"image\" name=\"" + std::string(input) +
                        "\" src=\"" + picture + "\"></form>");
    // These exports are called directly, so the driver is set up here instead of through Run.
    ModalDriver driver([](QWidget* dialog) { Click(dialog, "Button1"); });
    std::string location = "c:\\";
    ASSERT_TRUE(show(button.data(), location.data())) << input;
    EXPECT_NE(button.text().find("src=\"" + picture + "\""), std::string::npos) << input;
  }
}

TEST_F(PurchaseDialogTest, TheIdentifierIsSelectedWhenTheDialogOpens) {
  ButtonBuffer buffer(kDesignerButton);
  EXPECT_FALSE(Run(buffer, "c:\\", [](QWidget* dialog) {
    auto* sku = Child<QLineEdit>(dialog, "ESku");
    EXPECT_TRUE(QTest::qWaitFor([sku] { return sku->hasFocus(); }));
    // The identifier has focus with all its text selected, so typing replaces it.
    EXPECT_EQ(sku->selectedText(), "B1");
    QTest::keyClicks(sku, "C7");
    EXPECT_EQ(sku->text(), "C7");
    Click(dialog, "Button2");
  }));
}

// Pasted text passes the filters typed text passes.
TEST_F(PurchaseDialogTest, PastedTextIsFilteredAsTyped) {
  ButtonBuffer buffer;
  EXPECT_FALSE(Run(buffer, "c:\\", [this](QWidget* dialog) {
    struct Case {
      const char* box;
      const char* pasted;
      const char* kept;
    };
    const Case cases[] = {
        {"ESku", "a\"b'c", "abc"},
        {"EDescription", "12\" pizza", "12 pizza"},
        {"EImagePath", "Buy \"now\"", "Buy now"},
        {"EWeight", "1.5 kg", "1.5"},
    };
    int beeps = 0;
    for (const Case& c : cases) {
      auto* box = Child<QLineEdit>(dialog, c.box);
      box->clear();
      // Insertion goes through the same filters as keys, so each case must keep only the allowed
      // text and beep at least once.
      box->insert(QString::fromUtf8(c.pasted));  // what a paste or a drop does
      EXPECT_EQ(box->text().toStdString(), c.kept) << c.box;
      EXPECT_GT(prompts_.beeps(), beeps) << c.box;
      beeps = prompts_.beeps();
    }
    Click(dialog, "Button2");
  }));
}

// A value from another editor's single-quoted attribute holds a double
// quote: OK names the field and keeps the dialog open.
TEST_F(PurchaseDialogTest, OkRefusesAFieldThatWouldBreakTheButton) {
  std::string html = kDesignerButton;
  const std::string plain = "<input type=\"hidden\" name=\"description\" value=\"Blue mug\">";
  // A single-quoted attribute can hold a double quote, and the reader takes it whole.
  html.replace(html.find(plain), plain.size(), "<input type='hidden' name='description' value='12\" pizza'>");
  ButtonBuffer buffer(html);
  prompts_.ExpectMessage("The Line Description may not hold a double quote (\").");
  EXPECT_FALSE(Run(buffer, "c:\\", [](QWidget* dialog) {
    // The box shows the quote even though it could not be typed in.
    EXPECT_EQ(Text(dialog, "EDescription"), "12\" pizza");
    Click(dialog, "Button1");
    EXPECT_TRUE(dialog->isVisible());
    auto* description = Child<QLineEdit>(dialog, "EDescription");
    // The refusal puts focus on the box that named the problem.
    EXPECT_TRUE(QTest::qWaitFor([description] { return description->hasFocus(); }));
    Type(dialog, "EDescription", "12 inch pizza");
    Click(dialog, "Button2");
  }));
  // Cancel after the refusal gives back the original markup, single quotes included.
  EXPECT_EQ(buffer.text(), html);
}

TEST_F(PurchaseDialogTest, PriceWithADollarSignAndPricesThatAreNoNumber) {
  ButtonBuffer buffer(kDesignerButton);
  prompts_.ExpectMessage("The Product Price must be a number");
  ASSERT_TRUE(Run(buffer, "c:\\", [](QWidget* dialog) {
    auto* error = Child<QLabel>(dialog, "CPriceError");
    Type(dialog, "CPrice", "ten");
    // A price that is no number shows the error label at once, and OK is refused.
    EXPECT_TRUE(error->isVisible());
    Click(dialog, "Button1");
    EXPECT_TRUE(dialog->isVisible());
    // Spaces and a dollar sign are accepted and the error label hides; the price is written as
    // "$9.5".
    Type(dialog, "CPrice", " $ 9.5");
    EXPECT_FALSE(error->isVisible());
    Click(dialog, "Button1");
  }));
  EXPECT_NE(buffer.text().find("name=\"price\" value=\"$9.5\""), std::string::npos) << buffer.text();
}

}  // namespace
}  // namespace quillcart
