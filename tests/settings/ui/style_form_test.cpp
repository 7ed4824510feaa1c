// TStyleForm: the preview, the element list and its clicks, the colour
// buttons through the prompt layer, Restore Defaults, and OK with its upload
// against the sandbox; the colours export end to end.

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/command_steps.h"
#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/store.h"
#include "services/ui/qt_prompter.h"
#include "settings/shop_colors.h"
#include "settings/ui/style_form.h"
#include "zovcust.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/sandbox_process.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using testing::Child;
using Swatch = TStyleForm::Swatch;

// The sandbox is launched with this password, so a password prompt answered with it lets the
// upload through; RefusedUploadWarnsAndStaysOpen answers with another one and nothing reaches the
// sandbox.
constexpr const char* kPassword = "Se&cret";
// The text form of an all-unset set of colours: what OK stores and uploads when nothing was
// changed, compared against both the account value and the sandbox state.
const std::string kAllUnset(ShopColorsText(UnsetShopColors()));

// Reads the palette's Window role through ColorRefFrom, so results compare with the same colour
// constants swatchColor returns; Foreground below does the same with WindowText.
std::uint32_t Background(QWidget* widget) { return ColorRefFrom(widget->palette().color(QPalette::Window)); }
std::uint32_t Foreground(QWidget* widget) { return ColorRefFrom(widget->palette().color(QPalette::WindowText)); }

// Every test runs under account 1234; TearDown clears the admin password so a password entered in
// one test is not held for the next.
class StyleFormTest : public testing::StoreTest {
 protected:
  void SetUp() override { UseAccount("1234"); }
  void TearDown() override { AdminPassword().clear(); }

  // The group's caption follows the list selection as "<entry name> Settings:", so the tests use
  // it to tell which entry the form took.
  QString SettingsCaption() const { return Child<QGroupBox>(form_.get(), "StyleGroup")->title(); }
  int Selected() const { return Child<QListWidget>(form_.get(), "ListBox1")->currentRow(); }
  // Sets the row directly, as a user's choice would, and the form is expected to react to the
  // change of row.
  void Select(int entry) { Child<QListWidget>(form_.get(), "ListBox1")->setCurrentRow(entry); }
  // Any widget can be clicked by object name, not only buttons, so preview labels and the preview
  // group itself can be clicked. The click lands at (2,2), near the top-left corner. A missing
  // name fails the test but only returns from this helper, so a calling loop goes on.
  void ClickOn(const char* name) {
    QWidget* target = form_->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(target, nullptr) << name;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
  }
  // The form reads the stored colours, and may warn, while it is built, so account values and
  // expected prompts must be set before Open.
  void Open() { form_ = std::make_unique<TStyleForm>(nullptr); }
  QWidget* Cell(const char* name) { return Child<QWidget>(form_.get(), name); }

  // A sandbox that takes the uploads, with the admin endpoint routed to it.
  void StartSandbox() {
    WriteProductValue(kAdminEndpointName, "http://cart.quillcart.example/a/admin.dll");
    sandbox_ = std::make_unique<testing::SandboxProcess>(
        std::vector<std::string>{"--merchant", "1234", "--password", kPassword});
    ASSERT_GT(sandbox_->port(), 0);
    ASSERT_TRUE(SetConnectRoute(sandbox_->Route()));
  }
  // Returns "none" when the sandbox holds no colours for merchant 1234; the refused and cancelled
  // tests use that to show nothing was sent. If the value is the last line, there is no newline:
  // find gives npos and substr takes the rest of the answer.
  std::string SandboxColours() {
    std::string answer;
    EXPECT_TRUE(HttpPost("http://cart.quillcart.example/sandbox/state", "", answer, 5, 1));
    // The state lists "m/<merchant>/colors=" and the text URL-encoded.
    const std::string name = "m/1234/colors=";
    std::size_t at = answer.find(name);
    if (at == std::string::npos) return "none";
    at += name.size();
    std::string text = answer.substr(at, answer.find('\n', at) - at);
    // Each search starts again from the front, and only the lower-case "%2c" is decoded: "1%2c2"
    // comes back as "1,2".
    for (std::size_t comma; (comma = text.find("%2c")) != std::string::npos;) text.replace(comma, 3, ",");
    return text;
  }

  // Expectations are queued on the prompter before the action that raises them. Members are
  // destroyed in reverse order, so form_ goes before sandbox_, work_ and prompts_.
  testing::ScriptedPrompter prompts_;
  testing::HttpWorkFolder work_{"quillcart-style-form"};
  std::unique_ptr<testing::SandboxProcess> sandbox_;
  std::unique_ptr<TStyleForm> form_;
};

// On a fresh account every stored value is unset, yet the swatches and the preview show the design
// colours. Row 0 is selected, and its link button is visible.
TEST_F(StyleFormTest, FreshAccountOpensWithTheDesign) {
  Open();
  EXPECT_EQ(form_->colors(), UnsetShopColors());
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(SettingsCaption(), "Main Page Settings:");
  EXPECT_EQ(form_->swatchColor(Swatch::kText), kBlack);
  EXPECT_EQ(form_->swatchColor(Swatch::kBackground), kWhite);
  EXPECT_EQ(form_->swatchColor(Swatch::kLink), kBlue);
  EXPECT_EQ(form_->swatchColor(Swatch::kVisitedLink), kPurple);
  EXPECT_EQ(Background(Child<QWidget>(form_.get(), "PreviewGroup")), kWhite);
  EXPECT_EQ(Foreground(Cell("TitleBar")), kYellow);
  EXPECT_EQ(Background(Cell("TitleBar")), kNavy);
  EXPECT_EQ(Foreground(Cell("Row0Cell2")), kBlue);
  EXPECT_EQ(Background(Cell("SubmissionNote")), kNoteGrey);
  EXPECT_FALSE(Child<QPushButton>(form_.get(), "LinkColorButton")->isHidden());
}

// Value 1 shows as the page background, both in the preview group and in entry 0's background
// swatch. Value 6 shows as the column headings' text.
TEST_F(StyleFormTest, StoredColoursShowInThePreview) {
  ShopColors colors = UnsetShopColors();
  colors[1] = 0x101010;
  colors[6] = 0x00FF00;
  WriteAccountValue(kShopColorsValueName, ShopColorsText(colors));
  Open();
  EXPECT_EQ(Background(Child<QWidget>(form_.get(), "PreviewGroup")), 0x101010u);
  EXPECT_EQ(Foreground(Cell("Heading1")), 0x00FF00u);
  // The sub total line has no background of its own: it shows the page's.
  EXPECT_EQ(Background(Cell("Caption3")), 0x101010u);
  EXPECT_EQ(Background(Cell("Amount3")), 0x101010u);
  EXPECT_EQ(form_->swatchColor(Swatch::kBackground), 0x101010u);
}

// 16777216 is 0x1000000, one past 0xFFFFFF. The warning names the element and the bad text. Only
// value 4 goes back to unset, so colors() equals the intended set with value 4 left at -1, and the
// title bar text falls back to the design yellow.
TEST_F(StyleFormTest, OneBadStoredValueIsResetAloneAndNamed) {
  ShopColors colors = UnsetShopColors();
  colors[1] = 0x101010;
  colors[6] = 0x00FF00;
  std::string text;
  // Joins kShopColorCount values with commas, writing the out-of-range text in place of entry 4.
  for (int i = 0; i < kShopColorCount; ++i)  // value 4, the title bar's text, is out of range
    text += (i ? "," : "") + (i == 4 ? std::string("16777216") : std::to_string(colors[i]));
  WriteAccountValue(kShopColorsValueName, text);
  prompts_.ExpectMessage("Title Bar text: \"16777216\" is out of range");
  Open();
  EXPECT_EQ(prompts_.shown().back().caption, "Warning");
  EXPECT_EQ(form_->colors(), colors);
  EXPECT_EQ(Background(Cell("Caption3")), 0x101010u);
  EXPECT_EQ(Foreground(Cell("TitleBar")), kYellow);
}

// One preview click: the control's object name, the list row it should select and the caption that
// row shows.
struct ClickCase {
  const char* control;
  int entry;
  const char* caption;
};

// The cases run in order on one form, so each click moves the selection on from the one before.
// The number in CaptionN and AmountN is the entry selected. Both headings give entry 2. A cell of
// the linked-titles row and the preview group itself give entry 0. The link button is hidden for
// every entry but 0.
TEST_F(StyleFormTest, ClicksOnThePreviewSelectTheirEntry) {
  const ClickCase cases[] = {
      {"TitleBar", 1, "Title Bar Settings:"},       {"Heading0", 2, "Column Headings Settings:"},
      {"Heading5", 2, "Column Headings Settings:"}, {"Caption3", 3, "Sub Total Settings:"},
      {"Amount5", 5, "Shipping Settings:"},         {"Amount9", 9, "Total Settings:"},
      {"SubmissionNote", 10, "Submission Area Settings:"}, {"Footer", 11, "Footer Settings:"},
      {"Row1Cell2", 0, "Main Page Settings:"},      {"Caption8", 8, "Discount Settings:"},
      {"PreviewGroup", 0, "Main Page Settings:"},
  };
  Open();
  for (const ClickCase& c : cases) {
    ClickOn(c.control);
    EXPECT_EQ(Selected(), c.entry) << c.control;
    EXPECT_EQ(SettingsCaption(), c.caption) << c.control;
    EXPECT_EQ(Child<QPushButton>(form_.get(), "LinkColorButton")->isHidden(), c.entry != 0) << c.control;
  }
}

// Moving from row 1 to row 2 replaces both swatches, so the swatches are filled from the selected
// entry's colours each time the row changes.
TEST_F(StyleFormTest, ListEntryShowsItsColours) {
  Open();
  Select(1);
  EXPECT_EQ(SettingsCaption(), "Title Bar Settings:");
  EXPECT_EQ(form_->swatchColor(Swatch::kText), kYellow);
  EXPECT_EQ(form_->swatchColor(Swatch::kBackground), kNavy);
  Select(2);
  EXPECT_EQ(form_->swatchColor(Swatch::kText), kWhite);
  EXPECT_EQ(form_->swatchColor(Swatch::kBackground), kBlue);
}

// Entry 3's background is value 9. Only the two sub total cells repaint; Caption4 keeps white. The
// text form differs from the unset one at value 9 alone.
TEST_F(StyleFormTest, RedSubTotalBackgroundColoursBothCellsAndTheText) {
  Open();
  Select(3);
  // The chooser runs inside the click, so its answer must be queued before the click.
  prompts_.ExpectColor(true, 255);
  testing::Click(form_.get(), "BackgroundColorButton");
  EXPECT_EQ(form_->colors()[9], 255);
  EXPECT_EQ(Background(Cell("Caption3")), 255u);
  EXPECT_EQ(Background(Cell("Amount3")), 255u);
  EXPECT_EQ(Background(Cell("Caption4")), kWhite);
  EXPECT_EQ(form_->swatchColor(Swatch::kBackground), 255u);
  ShopColors expected = UnsetShopColors();
  expected[9] = 255;
  EXPECT_EQ(ShopColorsText(form_->colors()), ShopColorsText(expected));
}

// The second chooser, for a different button, opens at the first one's colour 0x00AA00, not at the
// background's. It is cancelled, so value 1 stays -1. Entry 0's text colour is value 0: it
// repaints Row0Cell0 but not Row0Cell2, which shows the link colour.
TEST_F(StyleFormTest, TheChooserStartsAtTheLastColourChosen) {
  Open();
  prompts_.ExpectColor(true, 0x00AA00).ExpectColor(false);
  testing::Click(form_.get(), "TextColorButton");
  testing::Click(form_.get(), "BackgroundColorButton");
  ASSERT_EQ(prompts_.shown().size(), 2u);
  EXPECT_EQ(prompts_.shown()[0].start, "0") << "black the first time";
  EXPECT_EQ(prompts_.shown()[1].start, std::to_string(0x00AA00));
  EXPECT_EQ(prompts_.shown()[1].owner, form_.get());
  EXPECT_EQ(form_->colors()[0], 0x00AA00);
  EXPECT_EQ(form_->colors()[1], -1);
  EXPECT_EQ(Foreground(Cell("Row0Cell0")), 0x00AA00u);
  EXPECT_EQ(Foreground(Cell("Row0Cell2")), kBlue) << "the linked titles keep their own colour";
}

// A cancelled chooser stores nothing, and the swatch keeps the design blue.
TEST_F(StyleFormTest, CancelledLinkChooserChangesNothing) {
  Open();
  prompts_.ExpectColor(false);
  testing::Click(form_.get(), "LinkColorButton");
  EXPECT_EQ(form_->colors()[2], -1);
  EXPECT_EQ(form_->swatchColor(Swatch::kLink), kBlue);
}

// The link cells of the preview, such as Row1Cell2, take value 2. Value 3 shows only in the
// visited-link swatch.
TEST_F(StyleFormTest, LinkColoursGoToValuesTwoAndThree) {
  Open();
  prompts_.ExpectColor(true, 0x0000AA).ExpectColor(true, 0x00AAAA);
  testing::Click(form_.get(), "LinkColorButton");
  testing::Click(form_.get(), "VisitedLinkColorButton");
  EXPECT_EQ(form_->colors()[2], 0x0000AA);
  EXPECT_EQ(form_->colors()[3], 0x00AAAA);
  EXPECT_EQ(Foreground(Cell("Row1Cell2")), 0x0000AAu);
  EXPECT_EQ(form_->swatchColor(Swatch::kVisitedLink), 0x00AAAAu);
}

// Row 12 has an empty name, hence " Settings:". The indices these tests use fit text at 2n+2 and
// background at 2n+3 for entry n from 1: the title bar has 4 and 5, the sub total background 9,
// and row 12 has 26 and 27. Nothing in the preview repaints for these values.
TEST_F(StyleFormTest, TheEmptyEntryKeepsTheSwatchesAndTouchesNoPreview) {
  Open();
  Select(1);
  Select(12);
  EXPECT_EQ(SettingsCaption(), " Settings:");
  EXPECT_EQ(form_->swatchColor(Swatch::kText), kYellow) << "the swatches keep the title bar's colours";
  EXPECT_EQ(form_->swatchColor(Swatch::kBackground), kNavy);
  prompts_.ExpectColor(true, 0x111111).ExpectColor(true, 0x222222);
  testing::Click(form_.get(), "TextColorButton");
  testing::Click(form_.get(), "BackgroundColorButton");
  EXPECT_EQ(form_->colors()[26], 0x111111);
  EXPECT_EQ(form_->colors()[27], 0x222222);
  EXPECT_EQ(Background(Child<QWidget>(form_.get(), "PreviewGroup")), kWhite);
  EXPECT_EQ(Foreground(Cell("Footer")), kYellow);
}

// Value 5 is the title bar's background. Yes resets the colours, the preview and the selection at
// once. Cancel then leaves the stored text untouched, so the reset itself writes nothing to the
// store.
TEST_F(StyleFormTest, RestoreDefaultsThenCancelLeavesTheStoredColours) {
  ShopColors colors = UnsetShopColors();
  colors[5] = 0x336600;
  const std::string stored = ShopColorsText(colors);
  WriteAccountValue(kShopColorsValueName, stored);
  Open();
  Select(4);
  prompts_.ExpectMessage("Reset all styles to the default setting?", PromptAnswer::kYes);
  testing::Click(form_.get(), "RestoreButton");
  EXPECT_EQ(prompts_.shown().back().caption, "Reset To Defaults...");
  EXPECT_EQ(prompts_.shown().back().buttons, PromptButtons::kYesNo);
  EXPECT_EQ(prompts_.shown().back().icon, PromptIcon::kQuestion);
  EXPECT_EQ(form_->colors(), UnsetShopColors());
  EXPECT_EQ(Background(Cell("TitleBar")), kNavy);
  EXPECT_EQ(Selected(), 0);
  testing::Click(form_.get(), "CancelButton");
  EXPECT_EQ(form_->result(), QDialog::Rejected);
  EXPECT_EQ(ReadAccountValue(kShopColorsValueName), stored);
}

// Answering No keeps every colour, including the stored value 5.
TEST_F(StyleFormTest, RestoreDefaultsAnsweredNoKeepsTheColours) {
  WriteAccountValue(kShopColorsValueName, ShopColorsText([] {
                      ShopColors c = UnsetShopColors();
                      c[5] = 0x336600;
                      return c;
                    }()));
  Open();
  prompts_.ExpectMessage("Reset all styles", PromptAnswer::kNo);
  testing::Click(form_.get(), "RestoreButton");
  EXPECT_EQ(form_->colors()[5], 0x336600);
}

TEST_F(StyleFormTest, HelpOpensTheColoursPage) {
  Open();
  prompts_.ExpectBrowser("/pages/colors.html");
  testing::Click(form_.get(), "HelpButton");
}

// An untouched form still stores and uploads on OK; the stored text and the sandbox's copy both
// equal kAllUnset.
TEST_F(StyleFormTest, OkStoresAndUploadsFreshColours) {
  StartSandbox();
  Open();
  prompts_.ExpectPassword(true, kPassword);
  testing::Click(form_.get(), "OkButton");
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_EQ(ReadAccountValue(kShopColorsValueName), kAllUnset);
  EXPECT_EQ(SandboxColours(), kAllUnset);
  EXPECT_GE(prompts_.busy_count(), 1) << "the post runs under the busy cursor";
}

// The new colour is in the store, yet the dialog is not accepted and the sandbox shows "none". The
// store is written before the password is asked, and the upload happens only after a password is
// given.
TEST_F(StyleFormTest, CancelledPasswordStoresButSendsNothing) {
  StartSandbox();
  Open();
  prompts_.ExpectColor(true, 255);
  Select(3);
  testing::Click(form_.get(), "BackgroundColorButton");
  prompts_.ExpectPassword(false);
  testing::Click(form_.get(), "OkButton");
  EXPECT_NE(form_->result(), QDialog::Accepted);
  EXPECT_THAT(ReadAccountValue(kShopColorsValueName), HasSubstr(",255,"));
  EXPECT_EQ(SandboxColours(), "none");
}

// The sandbox refuses the wrong password. The warning is owned by the form, and the dialog stays
// open for another try.
TEST_F(StyleFormTest, RefusedUploadWarnsAndStaysOpen) {
  StartSandbox();
  Open();
  prompts_.ExpectPassword(true, "wrong").ExpectMessage("Your color settings were not changed.");
  testing::Click(form_.get(), "OkButton");
  EXPECT_NE(form_->result(), QDialog::Accepted);
  EXPECT_EQ(prompts_.shown().back().caption, "Warning");
  EXPECT_EQ(prompts_.shown().back().owner, form_.get());
  EXPECT_EQ(prompts_.shown().back().text, kColorsNotChangedMessage);
  EXPECT_EQ(ReadAccountValue(kShopColorsValueName), kAllUnset);
  EXPECT_EQ(SandboxColours(), "none");
}

// ShowColors runs the form modally and returns 1 for OK and 0 for Cancel. The ModalDriver clicks
// inside the running dialog. Only the OK run needs the queued password, because Cancel uploads
// nothing.
TEST_F(StyleFormTest, ExportRunsTheDialogToItsResult) {
  MarkTutorialDone();
  StartSandbox();
  prompts_.ExpectPassword(true, kPassword);
  testing::ModalDriver ok([](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), "TStyleForm");
    testing::Click(dialog, "OkButton");
  });
  EXPECT_EQ(ShowColors(), 1);
  EXPECT_TRUE(ok.ran());
  EXPECT_EQ(SandboxColours(), kAllUnset);

  testing::ModalDriver cancel([](QWidget* dialog) { testing::Click(dialog, "CancelButton"); });
  EXPECT_EQ(ShowColors(), 0);
  EXPECT_TRUE(cancel.ran());
}

}  // namespace
}  // namespace quillcart
