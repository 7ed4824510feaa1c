// The controls of the two store button dialogs as they are created, before
// they are filled: names, texts and what is enabled.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "storefront/ui/store_button_forms.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

// One row per dialog class: its object name, title, size, radio button texts and caption label, as
// the form looks before it is filled.
struct StoreFormCase {
  const char* name;
  bool get_orders;  // TGetOrdersForm, else TShopForm
  const char* title;
  // Compared with the whole form's size().
  QSize client;
  const char* form_choice;
  const char* image_choice;
  const char* caption_label;
};

// gtest prints a parameter with this in failure messages, so only the case's name appears.
void PrintTo(const StoreFormCase& c, std::ostream* os) { *os << c.name; }

class StoreButtonControls : public testing::StoreTest, public ::testing::WithParamInterface<StoreFormCase> {
 protected:
  // The account is set first, then the parameter's flag picks which of the two forms is built.
  // Both are held through their StoreButtonForm base.
  void SetUp() override {
    UseAccount("1234");
    if (GetParam().get_orders) form_ = std::make_unique<TGetOrdersForm>(nullptr);
    else form_ = std::make_unique<TShopForm>(nullptr);
  }

  template <typename T>
  T* Control(const char* name) {
    T* control = form_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  testing::ScriptedPrompter prompts_;
  std::unique_ptr<StoreButtonForm> form_;
};

TEST_P(StoreButtonControls, AsCreated) {
  const StoreFormCase& c = GetParam();
  EXPECT_EQ(form_->objectName().toStdString(), c.name);
  EXPECT_EQ(form_->windowTitle().toStdString(), c.title);
  EXPECT_EQ(form_->size(), c.client);

  auto* form_choice = Control<QRadioButton>("RadioButton1");
  auto* image_choice = Control<QRadioButton>("RadioButton2");
  auto* relative = Control<QComboBox>("Relative");
  auto* path = Control<QLineEdit>("EImagePath");
  auto* browse = Control<QToolButton>("SBBrowsePath");
  auto* label7 = Control<QLabel>("Label7");
  auto* cancel = Control<QAbstractButton>("Button2");
  auto* ok = Control<QAbstractButton>("Button1");
  auto* link = Control<QLabel>("ClickHelpLabel");
  // One ASSERT over all the lookups stops the test before any null control is dereferenced below.
  ASSERT_TRUE(form_choice && image_choice && relative && path && browse && label7 && cancel && ok && link);
  // CurrentDir is only checked to exist; its text depends on the page the dialog is filled from.
  EXPECT_NE(Control<QLineEdit>("CurrentDir"), nullptr);

  EXPECT_EQ(form_choice->text().toStdString(), c.form_choice);
  // A new button starts as a form button, not an image.
  EXPECT_TRUE(form_choice->isChecked());
  EXPECT_EQ(image_choice->text().toStdString(), c.image_choice);
  ASSERT_EQ(relative->count(), 2);
  EXPECT_EQ(relative->itemText(0).toStdString(), "Load image relative to this page");
  EXPECT_EQ(relative->itemText(1).toStdString(), "Load image from the web");
  // Index 1 makes loading from the web the default.
  EXPECT_EQ(relative->currentIndex(), 1);
  EXPECT_EQ(path->maxLength(), 255);
  EXPECT_FALSE(browse->isEnabled());
  EXPECT_EQ(label7->text().toStdString(), c.caption_label);
  EXPECT_EQ(cancel->text().toStdString(), "Cancel");
  EXPECT_EQ(ok->text().toStdString(), "OK");
  EXPECT_FALSE(ok->isEnabled());  // the image path box is still empty
  EXPECT_EQ(link->text().toStdString(), "Click For Help...");
}

// The name generator uses each case's name, so the tests are listed as AsCreated/TGetOrdersForm
// and AsCreated/TShopForm.
INSTANTIATE_TEST_SUITE_P(
    Twins, StoreButtonControls,
    ::testing::Values(StoreFormCase{"TGetOrdersForm", true, "View Orders Button", QSize(426, 192),
                                    "Get Orders Button is a Form Button", "Get Orders Button is an Image",
                                    "View Orders Button Caption"},
                      StoreFormCase{"TShopForm", false, "View Shopping Cart Button", QSize(423, 196),
                                    "View Shop Cart Button is a Form Button", "View Shop Cart Button is an Image",
                                    "View Shop Cart Button Caption"}),
    [](const ::testing::TestParamInfo<StoreFormCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart
