// The entry steps every command export shares, for the exports whose
// dialogs and transfers live elsewhere: the command start runs first, and
// nothing happens without a merchant account.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "services/command_steps.h"
#include "services/endpoints.h"
#include "services/store.h"
#include "zovcust.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

// Each export is wrapped to return int, so exports returning bool and int fit one table, and 0
// stands for false.
struct EntryCase {
  const char* name;
  std::function<int()> run;
};

// StoreTest supplies the temporary store and its helpers; prompts_ records what would be shown and
// scripts browser openings and answers.
class EntryStepsTest : public testing::StoreTest, public ::testing::WithParamInterface<EntryCase> {
 protected:
  testing::ScriptedPrompter prompts_;
};

// With the tutorial done and no account, the export returns 0 and shows nothing, yet nAdminURL
// holds the default admin endpoint, so the command start still ran.
TEST_P(EntryStepsTest, WithoutAccountTheCommandStartsAndEndsSilently) {
  MarkTutorialDone();
  EXPECT_EQ(GetParam().run(), 0);
  EXPECT_EQ(ReadProductValue("nAdminURL"), DefaultAdminEndpoint());
  EXPECT_TRUE(prompts_.shown().empty());
}

// With an account and the tutorial pending, the driver clicks Button1 on the modal offer and the
// tutorial page is expected to open; nAdminURL stays empty and the export returns 0.
TEST_P(EntryStepsTest, ChoosingTheTutorialDropsTheCommand) {
  UseAccount("1234");
  prompts_.ExpectBrowser("/pages/tutorial.html");
  testing::ModalDriver yes([](QWidget* dialog) { testing::Click(dialog, "Button1"); });
  EXPECT_EQ(GetParam().run(), 0);
  EXPECT_TRUE(yes.ran());
  EXPECT_EQ(ReadProductValue("nAdminURL"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Exports, EntryStepsTest,
    ::testing::Values(EntryCase{"ShowShipping", [] { return static_cast<int>(ShowShipping()); }},
                      EntryCase{"ShowColors", [] { return static_cast<int>(ShowColors()); }},
                      EntryCase{"ShowSecurity", [] { return static_cast<int>(ShowSecurity()); }},
                      EntryCase{"SetCheckoutForm",
                                [] {
                                  // A writable array, because SetCheckoutForm takes a non-const
                                  // char*.
                                  char page[] = "<html></html>";
                                  return static_cast<int>(SetCheckoutForm(page));
                                }},
                      EntryCase{"CreateCheckoutForm",
                                [] {
                                  // A zeroed, writable 100000-byte page buffer for
                                  // CreateCheckoutForm.
                                  std::vector<char> page(100000, '\0');
                                  char editor[] = "fp";
                                  return static_cast<int>(CreateCheckoutForm(page.data(), editor));
                                }}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

class CheckoutDownloadTest : public testing::StoreTest {
 protected:
  testing::ScriptedPrompter prompts_;
};

// Accepting the tutorial makes GetCheckoutForm return false, and the old page in the buffer must
// still be cleared to an empty string.
TEST_F(CheckoutDownloadTest, EmptiesTheBufferEvenWhenTheCommandIsDropped) {
  UseAccount("1234");
  prompts_.ExpectBrowser("/pages/tutorial.html");
  std::vector<char> page(500000, '\0');
  // The buffer is prefilled so that clearing it can be seen.
  std::strcpy(page.data(), "<html>old page</html>");
  testing::ModalDriver yes([](QWidget* dialog) { testing::Click(dialog, "Button1"); });
  EXPECT_FALSE(GetCheckoutForm(page.data()));
  EXPECT_TRUE(yes.ran());
  EXPECT_STREQ(page.data(), "");
}

// Unlike the dropped case above, a missing account ends with true, yet the buffer is still emptied
// and no prompt appears.
TEST_F(CheckoutDownloadTest, WithoutAccountEndsTrueWithTheBufferEmptyAndNothingShown) {
  MarkTutorialDone();
  std::vector<char> page(500000, '\0');
  std::strcpy(page.data(), "<html>old page</html>");
  EXPECT_TRUE(GetCheckoutForm(page.data()));
  EXPECT_STREQ(page.data(), "");
  EXPECT_TRUE(prompts_.shown().empty());
}

}  // namespace
}  // namespace quillcart
