// Logins against a clock the test moves: wrong passwords paused for a short
// while only, and the orders pages' tokens running out.

#include "sandbox/shop/logins.h"

#include <gtest/gtest.h>

namespace quillcart::sandbox {
namespace {

using std::chrono::seconds;
using Result = Logins::Result;

// Logins reads time only through the lambda passed in, so tests move now_ by hand to pass pauses
// and token lifetimes without real waiting.
class LoginsTest : public ::testing::Test {
 protected:
  // The lambda captures this and reads now_ on every call, so changes to now_ take effect at once.
  LoginsTest() : logins_([this] { return now_; }) {}

  Result Try(const std::string& password, const std::string& merchant = "1234") {
    // Only merchant "1234" gets account_; any other merchant is checked with a null account.
    // retry_after_ receives the seconds left in a pause.
    return logins_.Check(merchant, merchant == "1234" ? &account_ : nullptr, password, retry_after_);
  }

  std::chrono::steady_clock::time_point now_{};
  Account account_{"Se&cret", ""};
  Logins logins_;
  long retry_after_ = 0;
};

TEST(SamePasswordTest, ComparesWholeTexts) {
  struct { const char* given; const char* held; bool same; } rows[] = {
      {"Se&cret", "Se&cret", true}, {"", "", true},          {"Se&cre", "Se&cret", false},
      {"Se&cretX", "Se&cret", false}, {"se&cret", "Se&cret", false}, {"", "x", false}};
  for (const auto& row : rows) EXPECT_EQ(SamePassword(row.given, row.held), row.same) << row.given;
  EXPECT_FALSE(SamePassword(std::string("a\0b", 3), "a"));
}

TEST_F(LoginsTest, TenWrongInAMinutePauseEveryLoginForAShortWhile) {
  // Runs kMaxWrongLogins - 1 times, one short of the limit, with each attempt 5 seconds after the
  // last.
  for (std::size_t i = 0; i + 1 < kMaxWrongLogins; ++i) {
    EXPECT_EQ(Try("guess"), Result::kRefused) << i;
    now_ += seconds(5);
  }
  EXPECT_EQ(Try("Se&cret"), Result::kIn) << "nine wrong are not yet too many";
  // A full kMaxWrongLogins wrong tries at one instant reach the limit, so even the right password
  // is then answered kPaused.
  for (std::size_t i = 0; i < kMaxWrongLogins; ++i) EXPECT_EQ(Try("guess"), Result::kRefused) << i;
  EXPECT_EQ(Try("Se&cret"), Result::kPaused);
  EXPECT_EQ(retry_after_, kLoginPause.count());
  // One second before the pause ends, retry_after_ has counted down to 1.
  now_ += kLoginPause - seconds(1);
  EXPECT_EQ(Try("guess"), Result::kPaused);
  EXPECT_EQ(retry_after_, 1);
  now_ += seconds(1);
  EXPECT_EQ(Try("Se&cret"), Result::kIn) << "the right password works again after the pause";
  EXPECT_EQ(Try("other", "9999"), Result::kRefused) << "no account, nothing paused";
}

TEST_F(LoginsTest, WrongPasswordsOlderThanAMinuteDoNotCount) {
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i + 1 < kMaxWrongLogins; ++i) EXPECT_EQ(Try("guess"), Result::kRefused);
    // Each batch, one short of the limit, moves a whole window into the past before the next batch
    // begins, so no three batches add up.
    now_ += kWrongLoginWindow;
  }
  EXPECT_EQ(Try("Se&cret"), Result::kIn);
}

TEST_F(LoginsTest, OrdersTokensServeTheirMerchantForAShortWhile) {
  const std::string token = logins_.IssueOrdersToken("1234");
  EXPECT_EQ(token.size(), 32u);
  EXPECT_NE(logins_.IssueOrdersToken("1234"), token);
  EXPECT_TRUE(logins_.OrdersTokenValid("1234", token));
  EXPECT_FALSE(logins_.OrdersTokenValid("5678", token));
  EXPECT_FALSE(logins_.OrdersTokenValid("1234", ""));
  now_ += kOrdersTokenLife;
  EXPECT_FALSE(logins_.OrdersTokenValid("1234", token));
  // Many pages later the oldest tokens have made room.
  std::string last;
  for (std::size_t i = 0; i < kMaxOrdersTokens + 5; ++i) last = logins_.IssueOrdersToken("1234");
  EXPECT_TRUE(logins_.OrdersTokenValid("1234", last));
}

}  // namespace
}  // namespace quillcart::sandbox
