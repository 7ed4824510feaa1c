/*
 * Tests BeginCommand and its frame. The command offers a tutorial in a modal form: Yes opens the
 * tutorial page and drops the command, while a ticked DontAsk stores "done" and ends later offers.
 * Each command also writes the library version and default endpoints into product values. Other
 * tests cover the form's fixed layout and how GuardExport turns an exception into a fallback
 * value. ModalDriver answers the modal dialog through a callback and reports whether it ran, and
 * prompts_ scripts the browser opens the command may make.
 */
#include "services/ui/command_frame.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <strings.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quillcart_version.h"
#include "services/command_steps.h"
#include "services/endpoints.h"
#include "services/store.h"
#include "services/ui/tutorial_form.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using testing::Click;
using testing::ModalDriver;

// The page the browser is expected to open after Yes.
const std::string kFrontPageTutorial = "/pages/tutorial.html";

class CommandFrameTest : public testing::StoreTest {
 protected:
  testing::ScriptedPrompter prompts_;
};

// Answers the tutorial offer: ticks DontAsk when asked, then clicks a button.

std::function<void(QWidget*)> Answer(const char* button, bool tick) {
  // The dialog's name is checked first, so any other modal fails the test. The tick is clicked
  // before the button that answers the form.
  return [button, tick](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), QStringLiteral("TutorialForm"));
    if (tick) Click(dialog, "DontAsk");
    Click(dialog, button);
  };
}

// The table shows that a tick marks the offer done whatever the button. Yes drops the command, and
// closing without an answer behaves like an unticked No.
struct OfferCase {
  const char* name;
  const char* button;  // null: closed without an answer (Escape)
  bool tick;
  bool command_runs;
  bool marked_done;
  bool tutorial_opened;
};

class TutorialOfferTest : public CommandFrameTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(TutorialOfferTest, AnswerDecidesTheCommandAndTheNextOffer) {
  const OfferCase& c = GetParam();
  // The expectation must be set before BeginCommand, since the browser opens during the call.
  if (c.tutorial_opened) prompts_.ExpectBrowser(kFrontPageTutorial);
  {
    // reject() closes the dialog without an answer, as Escape would.
    std::function<void(QWidget*)> close_unanswered = [](QWidget* dialog) {
      static_cast<QDialog*>(dialog)->reject();
    };
    // The block ends this driver before the second command installs its own.
    ModalDriver answer(c.button ? Answer(c.button, c.tick) : close_unanswered);
    EXPECT_EQ(BeginCommand(), c.command_runs);
    EXPECT_TRUE(answer.ran());
  }
  // An unmarked offer reads as an empty value.
  EXPECT_EQ(ReadProductValue(kTutorialValueName), c.marked_done ? "done" : "");
  // The dropped command recorded nothing.
  EXPECT_EQ(ReadProductValue("nCGIRetrieve").empty(), !c.command_runs);

  // The next command: asked again unless answered for good.
  ModalDriver again(Answer("Button2", false));
  EXPECT_TRUE(BeginCommand());
  // Once "done" is stored, the second command must not show the form.
  EXPECT_EQ(again.ran(), !c.marked_done);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TutorialOfferTest,
    ::testing::Values(OfferCase{"NoUnticked", "Button2", false, true, false, false},
                      OfferCase{"NoTicked", "Button2", true, true, true, false},
                      OfferCase{"YesUnticked", "Button1", false, false, false, true},
                      OfferCase{"YesTicked", "Button1", true, false, true, true},
                      OfferCase{"ClosedWithoutAnswer", nullptr, false, true, false, false}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

// The check is case-sensitive, so "Done" does not stop the offer.
TEST_F(CommandFrameTest, OnlyExactlyDoneStopsTheOffer) {
  WriteProductValue(kTutorialValueName, "Done");
  ModalDriver answer(Answer("Button2", false));
  EXPECT_TRUE(BeginCommand());
  EXPECT_TRUE(answer.ran());
}

// While the form is open, message boxes are owned by it. Afterwards the owner goes back to null.
TEST_F(CommandFrameTest, TutorialOfferOwnsMessageBoxesWhileOpen) {
  WindowHandle owner_while_open = nullptr;
  QWidget* shown = nullptr;
  ModalDriver answer([&](QWidget* dialog) {
    owner_while_open = MessageOwnerWindow();
    shown = dialog;
    Click(dialog, "Button2");
  });
  EXPECT_TRUE(BeginCommand());
  ASSERT_TRUE(answer.ran());
  EXPECT_NE(shown, nullptr);
  EXPECT_EQ(owner_while_open, static_cast<WindowHandle>(shown));
  EXPECT_EQ(MessageOwnerWindow(), nullptr);
}

TEST_F(CommandFrameTest, TutorialFormCarriesItsTextsAndLayout) {
  TTutorialForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("ZOV Tutorial"));
  EXPECT_EQ(form.size(), QSize(266, 120));
  auto* label = form.findChild<QLabel*>("Label1");
  auto* yes = form.findChild<QPushButton*>("Button1");
  auto* no = form.findChild<QPushButton*>("Button2");
  auto* dont_ask = form.findChild<QCheckBox*>("DontAsk");
  ASSERT_TRUE(label && yes && no && dont_ask);
  EXPECT_EQ(label->text(), QStringLiteral("Would you like to view  the Quillcart QuickStart Tutorial?"));
  EXPECT_TRUE(label->wordWrap());
  EXPECT_EQ(label->geometry(), QRect(18, 18, 238, 35));
  EXPECT_EQ(yes->text(), QStringLiteral("Yes"));
  EXPECT_EQ(yes->pos(), QPoint(47, 68));
  EXPECT_TRUE(yes->isDefault());
  EXPECT_EQ(no->text(), QStringLiteral("No"));
  EXPECT_EQ(no->pos(), QPoint(141, 68));
  EXPECT_EQ(dont_ask->text(), QStringLiteral("Don't Ask me again."));
  EXPECT_EQ(dont_ask->pos(), QPoint(65, 102));
  EXPECT_FALSE(dont_ask->isChecked());
}

class CommandStartTest : public CommandFrameTest {
 protected:
  // Marking the tutorial done keeps the offer from blocking these commands.
  void SetUp() override { MarkTutorialDone(); }
};

TEST_F(CommandStartTest, RecordsTheLibraryVersionEveryTime) {
  // A stale stored version is replaced by the library's own.
  WriteProductValue(kCurrentVersionName, "4.0.0.1");
  ASSERT_TRUE(BeginCommand());
  EXPECT_EQ(ReadProductValue(kCurrentVersionName), QUILLCART_FILE_VERSION);
}

struct EndpointCase {
  const char* name;
  const char* preset_name;  // null: nothing stored beforehand
  const char* preset_value;
};

class EndpointDefaultsTest : public CommandStartTest, public ::testing::WithParamInterface<EndpointCase> {};

// A non-empty preset survives, matched against each default's name with strcasecmp, so a name
// spelt with other capitals still counts. An empty preset gets the default.
TEST_P(EndpointDefaultsTest, WritesOnlyEmptyValuesAndNeverOverwrites) {
  const EndpointCase& c = GetParam();
  if (c.preset_name) WriteProductValue(c.preset_name, c.preset_value);
  ASSERT_TRUE(BeginCommand());

  // expected lists order, retrieve, then admin, so it lines up only if the defaults table uses the
  // same order.
  std::vector<std::string> expected = {DefaultOrderEndpoint(), DefaultRetrieveEndpoint(), DefaultAdminEndpoint()};
  const EndpointDefault* defaults = EndpointDefaults();
  for (int i = 0; i < kEndpointCount; ++i) {
    if (c.preset_name && std::string(c.preset_value).size() > 0 &&
        strcasecmp(c.preset_name, defaults[i].name) == 0)
      expected[i] = c.preset_value;
    EXPECT_EQ(ReadProductValue(defaults[i].name), expected[i]) << defaults[i].name;
  }
  // A second command changes nothing, even after the user edits a value.
  WriteProductValue("nAdminURL", "http://127.0.0.1:8080/a/admin.dll");
  expected[2] = "http://127.0.0.1:8080/a/admin.dll";
  ASSERT_TRUE(BeginCommand());
  for (int i = 0; i < kEndpointCount; ++i) EXPECT_EQ(ReadProductValue(defaults[i].name), expected[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, EndpointDefaultsTest,
    ::testing::Values(EndpointCase{"FreshStore", nullptr, nullptr},
                      EndpointCase{"UnusualRetrievalKept", "nCGIRetrieve", "gopher://odd host/x?y"},
                      EndpointCase{"OrderEndpointKeptUnderOtherCase", "nCGIPath", "http://shop.test/o/order.dll"},
                      EndpointCase{"EmptyValueGetsDefault", "nAdminURL", ""}),
    [](const ::testing::TestParamInfo<EndpointCase>& info) { return std::string(info.param.name); });

// No window is found on this platform, so the lookup gives null.
TEST(FrameWindows, NoDreamweaverFloaterOnThisPlatform) { EXPECT_EQ(FindDreamweaverFloater(), nullptr); }

TEST(FrameGuard, ExceptionBecomesTheFallbackAndNamesTheExport) {
  ::testing::internal::CaptureStderr();
  // GuardExport runs the lambda and catches the exception. It returns the fallback 0 and reports
  // the export's name and the exception's message.
  int result = GuardExport("ShowColors", 0, []() -> int { throw std::runtime_error("boom"); });
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 0);
  EXPECT_NE(printed.find("ShowColors"), std::string::npos);
  EXPECT_NE(printed.find("boom"), std::string::npos);
}

}  // namespace
}  // namespace quillcart
