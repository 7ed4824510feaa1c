// The controls of the purchase dialog as the page editor add-in documents
// them: object names, kinds, texts, lengths, help numbers and what is
// enabled before anything is ticked.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/ui/help_tracker.h"
#include "storefront/ui/purchase_form.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

// Selects the Qt class a control must have and where its compared text comes from.
enum class Kind { kLabel, kEdit, kCheck, kRadio, kList, kPicture, kButton };

// One row of the control table, checked against the widget with that object name.
struct ControlCase {
  const char* name;
  Kind kind;
  const char* text;  // caption; for a list its items joined by "|"
  int max_length;    // 0: not checked
  int help;          // 0: none
  bool enabled;      // for a new button
};

// Lets gtest name a failing case by its control name rather than dumping the struct's bytes.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class PurchaseControls : public testing::StoreTest, public ::testing::WithParamInterface<ControlCase> {
 protected:
  // Each case gets a fresh dialog filled from a default PurchaseButton, so the enabled states
  // checked are those of a new button.
  void SetUp() override {
    UseAccount("1234");
    form_ = std::make_unique<TPurchaseForm>(nullptr);
    form_->Fill(PurchaseButton());
  }

  testing::ScriptedPrompter prompts_;
  std::unique_ptr<TPurchaseForm> form_;
};

TEST_P(PurchaseControls, MatchTheirTable) {
  const ControlCase& c = GetParam();
  // findChild searches all descendants, so controls on every page of the tab widget are found by
  // object name alone.
  auto* control = form_->findChild<QWidget*>(QString::fromLatin1(c.name));
  ASSERT_NE(control, nullptr) << c.name;
  QString text;
  switch (c.kind) {
    case Kind::kLabel:
      ASSERT_NE(qobject_cast<QLabel*>(control), nullptr);
      text = static_cast<QLabel*>(control)->text();
      break;
    case Kind::kEdit: {
      auto* edit = qobject_cast<QLineEdit*>(control);
      ASSERT_NE(edit, nullptr);
      if (c.max_length > 0) {
        EXPECT_EQ(edit->maxLength(), c.max_length);
      }
      // An edit's text is taken from the case itself, so the text check below always holds for
      // edits. For them only the class, typing limit, help number and enabled state are really
      // tested.
      text = QString::fromLatin1(c.text);  // filled from the model, not a design text
      break;
    }
    case Kind::kCheck:
      ASSERT_NE(qobject_cast<QCheckBox*>(control), nullptr);
      text = static_cast<QAbstractButton*>(control)->text();
      break;
    case Kind::kRadio:
      ASSERT_NE(qobject_cast<QRadioButton*>(control), nullptr);
      text = static_cast<QAbstractButton*>(control)->text();
      break;
    case Kind::kList: {
      auto* list = qobject_cast<QComboBox*>(control);
      ASSERT_NE(list, nullptr);
      QStringList items;
      // Items are joined with '|' so they compare with the table's single string, e.g. "Drop Down
      // Lists|Radio Buttons".
      for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
      text = items.join(QLatin1Char('|'));
      break;
    }
    case Kind::kButton:
      ASSERT_NE(qobject_cast<QPushButton*>(control), nullptr);
      text = static_cast<QAbstractButton*>(control)->text();
      break;
    case Kind::kPicture:
      ASSERT_NE(qobject_cast<QToolButton*>(control), nullptr);
      // Tool buttons carry pictures, not captions, so no text is compared for them.
      text = QString::fromLatin1(c.text);
      break;
  }
  EXPECT_EQ(text.toStdString(), c.text);
  // A control without help must give 0.
  EXPECT_EQ(HelpNumberOf(control, form_.get()), c.help);
  // On a new button the controls tied to unticked boxes start disabled, e.g. the option grid's
  // edit box gridEdit and its three buttons.
  EXPECT_EQ(control->isEnabled(), c.enabled);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pages, PurchaseControls,
    ::testing::Values(
        ControlCase{"Label3", Kind::kLabel, "Product Identifier (SKU):", 0, 0, true},
        ControlCase{"ESku", Kind::kEdit, "", 799, 1, true},
        ControlCase{"Label4", Kind::kLabel, "Product Price: $", 0, 0, true},
        ControlCase{"CPrice", Kind::kEdit, "", 0, 2, true},
        ControlCase{"Label5", Kind::kLabel, "Line Description:", 0, 0, true},
        ControlCase{"EDescription", Kind::kEdit, "", 799, 3, true},
        ControlCase{"Label6", Kind::kLabel, "Shipping Weight:", 0, 0, true},
        ControlCase{"EWeight", Kind::kEdit, "", 7, 4, true},
        ControlCase{"CBFreeShipping", Kind::kCheck, "Free Shipping", 0, 5, true},
        ControlCase{"CBNonTax", Kind::kCheck, "Non Taxable", 0, 6, true},
        ControlCase{"CBShopCartJump", Kind::kCheck, "Don't Jump To Shopping Cart", 0, 7, true},
        ControlCase{"RadioButton1", Kind::kRadio, "Purchase Button is a Form Button", 0, 8, true},
        ControlCase{"RadioButton2", Kind::kRadio, "Purchase Button is an Image", 0, 9, true},
        ControlCase{"Relative", Kind::kList, "Load image relative to this page|Load image from the web", 0, 10, false},
        ControlCase{"EImagePath", Kind::kEdit, "", 255, 11, true},
        ControlCase{"SBBrowsePath", Kind::kPicture, "", 0, 0, false},
        ControlCase{"Label7", Kind::kLabel, "Purchase Button Caption", 0, 0, true},
        ControlCase{"CBEnableMOptions", Kind::kCheck, "Enable Multiple Options (ex. size)", 0, 15, true},
        ControlCase{"Label2", Kind::kLabel, "Option Style:", 0, 0, false},
        ControlCase{"COMBOOptionStyle", Kind::kList, "Drop Down Lists|Radio Buttons", 0, 16, false},
        ControlCase{"SBAddOption", Kind::kPicture, "", 0, 30, false},
        ControlCase{"SBAddItem", Kind::kPicture, "", 0, 31, false},
        ControlCase{"SBRemoveOption", Kind::kPicture, "", 0, 32, false},
        ControlCase{"gridEdit", Kind::kEdit, "", 80, 17, false},
        ControlCase{"CBDisallowFracQuantity", Kind::kCheck, "Disallow Fractional Quantity", 0, 18, true},
        ControlCase{"CBQLock", Kind::kCheck, "Enable Quantity Lock", 0, 19, true},
        ControlCase{"Label1", Kind::kLabel, "Enter Fixed Quantity:", 0, 0, false},
        ControlCase{"EFixedQuantity", Kind::kEdit, "", 7, 22, false},
        ControlCase{"CBPriceMin", Kind::kCheck, "No Quantity or Price Minimums", 0, 20, true},
        ControlCase{"CBQInput", Kind::kCheck, "Include Quantity Input Box With Purchase Button", 0, 21, true},
        ControlCase{"CBEnableQDiscount", Kind::kCheck, "Enable Product Quantity Discount", 0, 23, true},
        ControlCase{"SBAddQuantity", Kind::kPicture, "", 0, 34, false},
        ControlCase{"SBRemoveQuantity", Kind::kPicture, "", 0, 33, false},
        ControlCase{"gridQEdit", Kind::kEdit, "", 7, 24, false},
        ControlCase{"CBPersonalMessage", Kind::kCheck, "Enable Personal Message", 0, 25, true},
        ControlCase{"Label11", Kind::kLabel, "Caption:", 0, 0, false},
        ControlCase{"EPersonalMessage", Kind::kEdit, "", 80, 26, false},
        ControlCase{"Label12", Kind::kLabel, "Width in Characters:", 0, 0, false},
        ControlCase{"EPersonalWidth", Kind::kEdit, "", 2, 27, false},
        ControlCase{"Label13", Kind::kLabel, "Number of Lines:", 0, 0, false},
        ControlCase{"EPersonalHeight", Kind::kEdit, "", 2, 28, false},
        ControlCase{"rbContinueShopOff", Kind::kRadio, "Use Default Continue Shopping Link", 0, 35, true},
        ControlCase{"rbContinueShopOn", Kind::kRadio, "Use URL Continue Shopping Link", 0, 36, true},
        ControlCase{"Label14", Kind::kLabel, "Continue Shopping Link URL:", 0, 0, false},
        ControlCase{"EContinueShopping", Kind::kEdit, "", 50, 29, false},
        ControlCase{"Button2", Kind::kButton, "Cancel", 0, 12, true},
        ControlCase{"Button1", Kind::kButton, "OK", 0, 13, true},
        ControlCase{"HelpLabel", Kind::kLabel, "Rollover any item on screen for help...", 0, 0, true},
        ControlCase{"ClickHelpLabel", Kind::kLabel, "Click For More Help...", 0, 0, true}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace quillcart
