// The rollover help panel of the purchase dialog with the shipped help file.

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "quillcart_test_paths.h"
#include "services/help_system.h"
#include "services/ui/help_panel.h"
#include "services/ui/help_tracker.h"
#include "storefront/ui/purchase_form.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using testing::Child;

// Fixture that loads the help file from the source tree, registers it with the tracker singleton,
// and opens a filled purchase form for each test, keeping a pointer to its HelpLabel.
class PurchaseHelpTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    // A failed load ends SetUp here, so no test runs against an empty help system.
    ASSERT_TRUE(help_.LoadFile(std::string(QUILLCART_SOURCE_DIR) + "/data/help.zov"));
    HelpTracker::Instance().SetHelpSystem(&help_);
    form_ = std::make_unique<TPurchaseForm>(nullptr);
    form_->Fill(PurchaseButton());
    form_->show();
    form_->activateWindow();
    // Focus-driven help only follows once the window is active, so the first label check must not
    // race window activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    label_ = Child<QLabel>(form_.get(), "HelpLabel");
  }
  void TearDown() override {
    // The form goes first, then the singleton's pointer to help_ is cleared, because help_ dies
    // with the fixture while the tracker lives on across tests.
    form_.reset();
    HelpTracker::Instance().SetHelpSystem(nullptr);
  }

  std::string Help(int number) {
    std::string text;
    help_.HelpText(number, text);
    // Labels are compared with LF line ends, so a help text stored as "a\r\nb" is expected as
    // "a\nb".
    return QString::fromStdString(text).replace("\r\n", "\n").toStdString();
  }

  testing::ScriptedPrompter prompts_;
  HelpSystem help_;
  std::unique_ptr<TPurchaseForm> form_;
  QLabel* label_ = nullptr;
};

TEST_F(PurchaseHelpTest, FocusAndHoverShowTheirTexts) {
  // Polls until the label shows help 1, since it may change only after pending events are
  // processed.
  EXPECT_TRUE(QTest::qWaitFor([this] { return label_->text().toStdString() == Help(1); }));
  Child<QLineEdit>(form_.get(), "EWeight")->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([this] { return label_->text().toStdString() == Help(4); }));
  auto* ok = Child<QWidget>(form_.get(), "Button1");
  // Tracking the OK button's centre in global coordinates stands in for a hover, and the label is
  // expected to switch at once, without waiting.
  HelpTracker::Instance().TrackAt(ok->mapToGlobal(ok->rect().center()));
  EXPECT_EQ(label_->text().toStdString(), Help(13));
  // Revert drops the hover text and falls back to the help of the focused EWeight box.
  HelpTracker::Instance().Revert();
  EXPECT_EQ(label_->text().toStdString(), Help(4));
}

TEST_F(PurchaseHelpTest, TheLinkLightsUpAndOpensTheHelpPage) {
  auto* panel = form_->findChild<HelpPanel*>();
  ASSERT_NE(panel, nullptr);
  QLabel* link = Child<QLabel>(form_.get(), "ClickHelpLabel");
  EXPECT_EQ(link->text().toStdString(), "Click For More Help...");
  QTest::mouseMove(link);
  // Moving onto the link has to light it, with an underlined font, and moving back onto the help
  // label has to dim it again.
  EXPECT_TRUE(QTest::qWaitFor([panel] { return panel->linkHighlighted(); }));
  EXPECT_TRUE(link->font().underline());
  QTest::mouseMove(label_);
  EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel->linkHighlighted(); }));
  // The scripted prompter expects the click to open the browser on the purchase page; the
  // expectation must be set before the click.
  prompts_.ExpectBrowser("/pages/purchase.html");
  QTest::mouseClick(link, Qt::LeftButton);
}

}  // namespace
}  // namespace quillcart
