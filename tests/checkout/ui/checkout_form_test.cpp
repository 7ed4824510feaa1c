// TCheckoutForm and the three checkout exports: the dialog's controls and
// rules, the page it hands back, and the transfer through the caller's
// buffers (each abutting a guard page).

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "checkout/checkout_page.h"
#include "checkout/checkout_transfer.h"
#include "checkout/ui/checkout_form.h"
#include "services/command_steps.h"
#include "services/http_client.h"
#include "services/library_state.h"
#include "services/store.h"
#include "services/ui/help_tracker.h"
#include "zovcust.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/sandbox_process.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using testing::Child;
using testing::Click;
using testing::GuardedBuffer;
using testing::ModalDriver;

// Buffer size for CreateCheckoutForm, so the largest new page is 99999 bytes.
constexpr std::size_t kNewPageSize = 100000;
// Buffer size for GetCheckoutForm, so the largest downloaded page is 499999 bytes.
constexpr std::size_t kPageSize = 500000;

class CheckoutFormTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    MarkTutorialDone();
    UseAccount("1234");
  }

  // A shown dialog, as the export shows it.
  std::unique_ptr<TCheckoutForm> Shown() {
    // Shown without a modal loop, so a test can drive the controls directly, unlike the exports,
    // which are driven through ModalDriver.
    auto form = std::make_unique<TCheckoutForm>(nullptr);
    form->show();
    return form;
  }

  testing::ScriptedPrompter prompts_;
};

// Uses isHidden rather than isVisible, so a control on the tab that is not current still counts by
// its own flag.
bool Visible(QWidget* dialog, const char* name) { return !Child<QWidget>(dialog, name)->isHidden(); }
bool Checked(QWidget* dialog, const char* name) { return Child<QCheckBox>(dialog, name)->isChecked(); }

TEST_F(CheckoutFormTest, OpensWithTheDefaults) {
  auto form = Shown();
  EXPECT_EQ(form->windowTitle(), "Insert Checkout Form");
  EXPECT_EQ(form->size(), QSize(592, 367));
  auto* pages = Child<QTabWidget>(form.get(), "PageControl1");
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->tabText(0), "General Options");
  EXPECT_EQ(pages->tabText(1), "Payment Options");
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(Child<QLineEdit>(form.get(), "Edit1")->text(), "Proceed With Checkout");
  EXPECT_FALSE(Checked(form.get(), "CheckBox21"));
  EXPECT_EQ(Child<QComboBox>(form.get(), "ComboBox1")->currentText(), "No Real Time Processing");
  // CheckBox20 and CheckBox7 are the electronic-check boxes: hidden and cleared at first, while
  // every other box is ticked and shown.
  for (const CheckoutBox& box : kRequiredFieldBoxes) {
    const bool electronic = std::string(box.control) == "CheckBox20";
    EXPECT_EQ(Checked(form.get(), box.control), !electronic) << box.control;
    EXPECT_EQ(Visible(form.get(), box.control), !electronic) << box.control;
  }
  for (const CheckoutBox& box : kPaymentTypeBoxes) {
    const bool electronic = std::string(box.control) == "CheckBox7";
    EXPECT_EQ(Checked(form.get(), box.control), !electronic) << box.control;
    EXPECT_EQ(Visible(form.get(), box.control), !electronic) << box.control;
  }
  EXPECT_TRUE(Child<QPushButton>(form.get(), "Button1")->isEnabled());
  // The form is the message owner only while it exists; destroying it resets the owner to null.
  EXPECT_EQ(MessageOwnerWindow(), form.get());
  EXPECT_EQ(HelpTracker::Instance().dialog(), form.get());
  form.reset();
  EXPECT_EQ(MessageOwnerWindow(), nullptr);
}

TEST_F(CheckoutFormTest, ControlsCarryTheirHelpNumbers) {
  auto form = Shown();
  const std::pair<const char*, int> numbers[] = {
      {"Edit1", 100},      {"CheckBox21", 101}, {"CheckBox8", 102}, {"CheckBox13", 107}, {"CheckBox19", 113},
      {"CheckBox1", 115},  {"CheckBox6", 120},  {"Button2", 122},   {"Button1", 123},    {"ComboBox1", 1004},
  };
  for (const auto& [name, number] : numbers) {
    // Each control's help number is looked up relative to the form.
    EXPECT_EQ(HelpNumberOf(Child<QWidget>(form.get(), name), form.get()), number) << name;
  }
}

TEST_F(CheckoutFormTest, RealTimeChoiceShowsTheElectronicCheckBoxesClearedOnlyForAuthorizeNet) {
  auto form = Shown();
  auto* choice = Child<QComboBox>(form.get(), "ComboBox1");
  const struct {
    int index;
    bool shown;
  } steps[] = {{2, true}, {1, false}, {2, true}, {0, false}};
  for (const auto& step : steps) {
    // Ticked before every change, to see that each choice clears them.
    Child<QCheckBox>(form.get(), "CheckBox7")->setChecked(true);
    Child<QCheckBox>(form.get(), "CheckBox20")->setChecked(true);
    choice->setCurrentIndex(step.index);
    for (const char* name : {"CheckBox7", "CheckBox20"}) {
      EXPECT_EQ(Visible(form.get(), name), step.shown) << step.index << name;
      EXPECT_FALSE(Checked(form.get(), name)) << step.index << name;
    }
  }
  // Other boxes are left alone by the choice changes.
  EXPECT_TRUE(Checked(form.get(), "CheckBox1"));
}

TEST_F(CheckoutFormTest, OkNeedsACaptionOfAtMost80CharactersWithoutDoubleQuotes) {
  auto form = Shown();
  auto* edit = Child<QLineEdit>(form.get(), "Edit1");
  auto* ok = Child<QPushButton>(form.get(), "Button1");
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->text(), "");
  // An empty caption disables Ok, and the click that follows neither accepts the dialog nor builds
  // a page.
  EXPECT_FALSE(ok->isEnabled());
  Click(form.get(), "Button1");
  EXPECT_EQ(form->result(), 0);
  EXPECT_TRUE(form->page().empty());

  // Nine keys are typed and the two double quotes are dropped with a beep each, leaving the seven
  // characters "Pay now".
  QTest::keyClicks(edit, "Pay \"now\"");
  EXPECT_EQ(edit->text(), "Pay now");
  EXPECT_EQ(prompts_.beeps(), 2);
  EXPECT_TRUE(ok->isEnabled());

  edit->clear();
  const QString eighty(80, QLatin1Char('c'));
  // Eighty-one characters are typed; the 81st is refused, and the caption goes into the page's
  // value attribute unchanged.
  QTest::keyClicks(edit, eighty + "d");
  EXPECT_EQ(edit->text(), eighty);
  Click(form.get(), "Button1");
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_THAT(form->page(), HasSubstr("value=\"" + eighty.toStdString() + "\" name=\"checkout\""));
}

TEST_F(CheckoutFormTest, HelpLinkOpensTheCheckoutHelpPage) {
  auto form = Shown();
  prompts_.ExpectBrowser("/pages/checkout.html");
  QTest::mouseClick(Child<QLabel>(form.get(), "ClickHelpLabel"), Qt::LeftButton);
}

// ---- CreateCheckoutForm ----

struct CreateCase {
  const char* name;
  const char* editor;
  // Sets the controls while the dialog is modal, before Ok is clicked; null keeps the defaults.
  std::function<void(QWidget*)> choose;  // before Ok
  // Applies the same choices to default CheckoutOptions, so the expected page comes from
  // CheckoutPage and the test checks how the controls map to options, not the page text.
  std::function<void(CheckoutOptions&)> expect;
};

class CreateCheckoutFormTest : public CheckoutFormTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateCheckoutFormTest, OkHandsTheChosenPageToTheCaller) {
  const CreateCase& c = GetParam();
  WriteProductValue("nCGIPath", "http://cart.quillcart.example/o/order.dll");
  // A write past the page's NUL room would reach the guard page.
  GuardedBuffer buffer(kNewPageSize);
  ASSERT_NE(buffer.data(), nullptr);
  ModalDriver ok([&c](QWidget* dialog) {
    if (c.choose) c.choose(dialog);
    Click(dialog, "Button1");
  });
  // A writable copy including its NUL, since the export takes a non-const char pointer.
  std::vector<char> editor(c.editor, c.editor + std::strlen(c.editor) + 1);
  ASSERT_TRUE(CreateCheckoutForm(buffer.data(), editor.data()));
  EXPECT_TRUE(ok.ran());
  CheckoutOptions options;
  if (c.expect) c.expect(options);
  EXPECT_EQ(std::string(buffer.data()), CheckoutPage(options, c.editor, CurrentCheckoutAccount(), ShippingPictureFolder()));
  // A successful create shows no message at all.
  EXPECT_TRUE(prompts_.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, CreateCheckoutFormTest,
    ::testing::Values(
        CreateCase{"DefaultsForFrontPage", "fp", nullptr, nullptr},
        CreateCase{"DefaultsForDreamweaver", "dw", nullptr, nullptr},
        CreateCase{"EveryChoiceChanged", "fp",
                   [](QWidget* dialog) {
                     // The page is expected to carry é as the single byte 0xe9, not as UTF-8.
                     Child<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("Place Order \u00e9"));
                     Child<QCheckBox>(dialog, "CheckBox21")->setChecked(true);
                     // The five cleared boxes are expected as three required fields and two
                     // payment types turned off.
                     for (const char* name : {"CheckBox9", "CheckBox15", "CheckBox19", "CheckBox2", "CheckBox6"}) {
                       Child<QCheckBox>(dialog, name)->setChecked(false);
                     }
                     // Chosen before ticking CheckBox7 and CheckBox20, because any change of this
                     // choice clears them.
                     Child<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(TCheckoutForm::kAuthorizeNet);
                     Child<QCheckBox>(dialog, "CheckBox7")->setChecked(true);
                     Child<QCheckBox>(dialog, "CheckBox20")->setChecked(true);
                   },
                   [](CheckoutOptions& options) {
                     options.confirm_caption = "Place Order \xe9";
                     options.international = true;
                     options.required[kBillCompany] = false;
                     options.required[kShipAddress] = false;
                     options.required[kCardExpiration] = false;
                     options.required[kElectronicCheckFields] = true;
                     options.payments[kMasterCard] = false;
                     options.payments[kCarteBlanche] = false;
                     options.payments[kElectronicCheck] = true;
                   }}),
    [](const ::testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

TEST_F(CheckoutFormTest, CancelLeavesTheCallersBufferUntouched) {
  GuardedBuffer buffer(kNewPageSize);
  ASSERT_NE(buffer.data(), nullptr);
  buffer.Put("<p>kept</p>");
  ModalDriver cancel([](QWidget* dialog) { Click(dialog, "Button2"); });
  char editor[] = "fp";
  // Cancel returns false and the export does not touch the buffer.
  EXPECT_FALSE(CreateCheckoutForm(buffer.data(), editor));
  EXPECT_TRUE(cancel.ran());
  EXPECT_STREQ(buffer.data(), "<p>kept</p>");
}

struct NewPageSizeCase {
  const char* name;
  long extra;  // page length minus the largest that fits
};

class NewPageSizeTest : public CheckoutFormTest, public ::testing::WithParamInterface<NewPageSizeCase> {};

TEST_P(NewPageSizeTest, PageMustFitTheCallersBufferWithItsNul) {
  // The merchant name is the one text of the page the store can make long.
  WriteProductValue("nCGIPath", "http://cart.quillcart.example/o/order.dll");
  const CheckoutAccount nameless{"http://cart.quillcart.example/o/order.dll", "", "1234"};
  const std::size_t base = CheckoutPage(CheckoutOptions(), "fp", nameless, ShippingPictureFolder()).size();
  // With extra 0 the page is 99999 bytes and fits with its NUL in 100000; with extra 1 it is
  // 100000 bytes and does not.
  const std::size_t length = kNewPageSize - 1 + GetParam().extra;
  // Pads the merchant name with length minus base characters so the whole page is exactly length
  // bytes.
  UseAccount("1234", std::string(length - base, 'n'));
  GuardedBuffer buffer(kNewPageSize);
  ASSERT_NE(buffer.data(), nullptr);
  buffer.Put("<p>kept</p>");
  const bool fits = GetParam().extra <= 0;
  // Too long a page shows an error naming the 99999-byte limit and leaves the buffer as it was.
  if (!fits) prompts_.ExpectMessage("accepts at most 99999");
  ModalDriver ok([](QWidget* dialog) { Click(dialog, "Button1"); });
  char editor[] = "fp";
  EXPECT_EQ(CreateCheckoutForm(buffer.data(), editor), fits);
  EXPECT_TRUE(ok.ran());
  if (fits) {
    EXPECT_EQ(std::strlen(buffer.data()), length);
  } else {
    EXPECT_STREQ(buffer.data(), "<p>kept</p>");
    EXPECT_EQ(prompts_.shown().back().caption, "Error");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NewPageSizeTest,
                         ::testing::Values(NewPageSizeCase{"JustFits", 0}, NewPageSizeCase{"OneByteTooLong", 1}),
                         [](const ::testing::TestParamInfo<NewPageSizeCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- GetCheckoutForm and SetCheckoutForm against the sandbox ----

class CheckoutExportsTest : public CheckoutFormTest {
 protected:
  void Start(std::vector<std::string> more = {}) {
    WriteProductValue("nAdminURL", "http://cart.quillcart.example/a/admin.dll");
    std::vector<std::string> arguments = {"--merchant", "1234", "--password", "secret"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    sandbox_ = std::make_unique<testing::SandboxProcess>(arguments);
    ASSERT_GT(sandbox_->port(), 0) << "the sandbox did not start";
    ASSERT_TRUE(SetConnectRoute(sandbox_->Route()));
  }
  // Clears the remembered admin password between tests.
  void TearDown() override { AdminPassword().clear(); }

  testing::HttpWorkFolder work_{"quillcart-checkout-exports"};
  std::unique_ptr<testing::SandboxProcess> sandbox_;
};

TEST_F(CheckoutExportsTest, UploadedPageDownloadsIdenticalIntoTheCallersBuffer) {
  Start();
  // Holds CR LF, entities, + and = and bytes above 127, all of which must come back unchanged;
  // data() is writable since C++17.
  std::string page = "<form>\r\n&amp; a=b+c \xe9\xfc\x80\xff\n</form>\r\n";
  prompts_.ExpectPassword(true, "secret").ExpectMessage(kUploadedText);
  EXPECT_TRUE(SetCheckoutForm(page.data()));
  GuardedBuffer buffer(kPageSize);
  ASSERT_NE(buffer.data(), nullptr);
  // The old contents must be replaced, not appended to.
  buffer.Put("<p>old</p>");
  prompts_.ExpectPassword(true, "secret");
  EXPECT_TRUE(GetCheckoutForm(buffer.data()));
  EXPECT_EQ(std::string(buffer.data()), page);
}

TEST_F(CheckoutExportsTest, RefusedUploadIsFalse) {
  Start();
  char page[] = "<form></form>";
  prompts_.ExpectPassword(true, "wrong").ExpectMessage(kUploadErrorText);
  // Both a refused upload and a cancelled password prompt give false.
  EXPECT_FALSE(SetCheckoutForm(page));
  prompts_.ExpectPassword(false);
  EXPECT_FALSE(SetCheckoutForm(page));
}

struct DownloadSizeCase {
  const char* name;
  std::size_t answer_bytes;
};

class DownloadSizeTest : public CheckoutExportsTest, public ::testing::WithParamInterface<DownloadSizeCase> {};

TEST_P(DownloadSizeTest, NothingIsWrittenPastTheCallersBuffer) {
  Start({"--fault", "large:" + std::to_string(GetParam().answer_bytes)});
  GuardedBuffer buffer(kPageSize);
  ASSERT_NE(buffer.data(), nullptr);
  buffer.Put("<p>old</p>");
  // Pages up to 499999 bytes fit. A longer answer still returns true, but the buffer is emptied
  // (length 0, not the old text) and the error names the limit.
  const bool fits = GetParam().answer_bytes < kPageSize;
  prompts_.ExpectPassword(true, "secret");
  if (!fits) prompts_.ExpectMessage("accepts at most 499999");
  EXPECT_TRUE(GetCheckoutForm(buffer.data()));
  EXPECT_EQ(std::strlen(buffer.data()), fits ? GetParam().answer_bytes : 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DownloadSizeTest,
                         ::testing::Values(DownloadSizeCase{"JustFits", kPageSize - 1},
                                           DownloadSizeCase{"OneByteTooLong", kPageSize}),
                         [](const ::testing::TestParamInfo<DownloadSizeCase>& info) {
                           return std::string(info.param.name);
                         });

// A cancelled prompt returns true, empties the buffer, and shows nothing beyond the prompt itself.
TEST_F(CheckoutExportsTest, CancelledDownloadIsTrueWithAnEmptyBufferAndNothingShown) {
  Start();
  GuardedBuffer buffer(kPageSize);
  ASSERT_NE(buffer.data(), nullptr);
  buffer.Put("<p>old</p>");
  prompts_.ExpectPassword(false);
  EXPECT_TRUE(GetCheckoutForm(buffer.data()));
  EXPECT_STREQ(buffer.data(), "");
  EXPECT_EQ(prompts_.shown().size(), 1u);
}

}  // namespace
}  // namespace quillcart
