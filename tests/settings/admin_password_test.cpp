/*
 * Checks AskAdminPassword against a scripted prompter: a cancelled answer leaves AdminPassword as
 * it was, and a confirmed one replaces it with the typed text. Without a scripted prompter in
 * place, the call returns false and changes nothing.
 */
#include "settings/admin_password.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_prompts.h"

namespace quillcart {
namespace {

TEST(AdminPasswordPrompt, OkReplacesThePasswordCancelKeepsIt) {
  testing::ScriptedPrompter prompts;
  AdminPassword() = "before";
  prompts.ExpectPassword(false, "ignored");
  EXPECT_FALSE(AskAdminPassword());
  EXPECT_EQ(AdminPassword(), "before");

  prompts.ExpectPassword(true, "a&b=c+d%");
  EXPECT_TRUE(AskAdminPassword());
  EXPECT_EQ(AdminPassword(), "a&b=c+d%");
  // AdminPassword is global, so each test clears it before ending.
  AdminPassword().clear();
}

TEST(AdminPasswordPrompt, NothingToAskWithoutAGui) {
  AdminPassword() = "kept";
  EXPECT_FALSE(AskAdminPassword());
  EXPECT_EQ(AdminPassword(), "kept");
  AdminPassword().clear();
}

}  // namespace
}  // namespace quillcart
