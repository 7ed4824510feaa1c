/*
 * Tests the shipping upload in two layers: the pure builders of the post body and field texts are
 * checked case by case, then UploadShippingSettings runs against a sandbox fixture with scripted
 * prompts. FreshAccount gives a map of stored values. ReaderOf turns that map into a
 * StoredValueReader, and TextsOf passes the reader to BuildShippingUploadTexts, so each text case
 * only overlays its changes on a fresh account. The sandbox tests share one order of calls:
 * StartSandbox, Store the values, queue the expected prompts, call the upload, then inspect what
 * the sandbox received, the log and AdminPassword.
 */
#include "settings/shipping_upload.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "settings/shipping_settings.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/upload_sandbox.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using Values = std::map<std::string, std::string>;

// What a fresh account holds once the dialog has been saved untouched: every
// value at its default, and no chart values (the method is not a chart).
Values FreshAccount() {
  Values values;
  // Chart and multiple-chart values are left out of the map, so ReaderOf answers them with an
  // empty text, as an untouched account would.
  for (const ShippingValue& value : ShippingValues()) {
    if (value.form == ValueForm::kChart || value.form == ValueForm::kMultipleChart) continue;
    values[value.name] = WithDefault(value, "");
  }
  return values;
}

StoredValueReader ReaderOf(const Values& values) {
  // The lambda holds its own copy of the map, so the reader stays usable after the caller's map is
  // gone; TextsOf(FreshAccount()) relies on this because its argument is a temporary. A name
  // missing from the map reads as an empty string.
  return [values](const std::string& name) {
    auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
  };
}

ShippingUploadTexts TextsOf(const Values& values) { return BuildShippingUploadTexts(ReaderOf(values)); }

// Only the shipping text is non-empty for a fresh account: type 0 with the default chart. In the
// encoding, "~" becomes %7e, "=" %3d, ";" %3b, CR LF %0d%0a and a space "+", while "$" is left as
// it is. The fields follow merchant, password and action in the order discount, handling,
// insurance, minimum, shipping.
TEST(ShippingUploadBody, AFreshAccountByteForByte) {
  EXPECT_EQ(ShippingUploadBody("1234", "pw", TextsOf(FreshAccount())),
            "merchant=1234&password=pw&zovaction=uploadshipping&discount=&handling=&insurance=&minimum="
            "&shipping=%7etype%3d0%7echart%3dStandard+Ground+%3d+$5%3b%0d%0aSecond+Day+%3d+$15%3b%0d%0a"
            "Overnight+%3d+$25%3b%0d%0a");
}

// Both account and password are form-encoded with lower-case hex. For example "a&b=c+d%" becomes
// a%26b%3dc%2bd%25, and the space in "12 34" becomes "+". The texts are empty ({}), so only the
// fixed prefix is checked.
TEST(ShippingUploadBody, PasswordAndAccountAreEncoded) {
  EXPECT_THAT(ShippingUploadBody("12 34", "a&b=c+d%", {}),
              ::testing::StartsWith("merchant=12+34&password=a%26b%3dc%2bd%25&zovaction=uploadshipping&"));
}

// The upload reads the store once, for the listed values: a value the texts
// read but the list lacks would always travel empty.
TEST(ShippingUploadValueNames, HoldEveryValueTheTextsRead) {
  const std::vector<std::string>& listed = ShippingUploadValueNames();
  // Each method 0 to 5 is tried in turn. Every other value reads as "1", so every enabled flag is
  // on and each method reads the widest set of names it can.
  for (const char* method : {"0", "1", "2", "3", "4", "5"}) {
    std::vector<std::string> read;
    BuildShippingUploadTexts([&read, method](const std::string& name) -> std::string {
      read.push_back(name);
      return name == "OSta" ? method : "1";
    });
    for (const std::string& name : read) {
      // Names are compared case-folded, so a listed name may differ only in case from the one the
      // texts ask for. Each name read must also be a known shipping value.
      EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                              [&name](const std::string& l) { return FoldCase(l) == FoldCase(name); }))
          << name << " with method " << method;
      EXPECT_NE(FindShippingValue(name), nullptr) << name;
    }
  }
}

struct TextsCase {
  const char* name;
  Values changes;
  // This is a pointer to the member of ShippingUploadTexts that the case checks; the test reads it
  // with ".*".
  std::string ShippingUploadTexts::*text;
  std::string expected;
};

// Changes to the fresh account, and the one text they show in.
class UploadTextsTest : public ::testing::TestWithParam<TextsCase> {};

// The case's changes overwrite fresh-account values of the same name. All texts are built, but
// only the selected one is compared.
TEST_P(UploadTextsTest, BuildsTheFieldText) {
  Values values = FreshAccount();
  for (const auto& [name, text] : GetParam().changes) values[name] = text;
  ShippingUploadTexts texts = TextsOf(values);
  EXPECT_EQ(texts.*(GetParam().text), GetParam().expected);
}

// The worked cases show the mapping. An enabled flag must be exactly "1", so "1 " leaves insurance
// empty. Compare type 2 gives "bytotal", 7 gives an empty "shipping=" plus the default message,
// and an empty one drops the shipping part. UPS origin 1 maps to PR and pickup 4 to Customer
// Counter, while unknown codes give empty texts. Method 6 yields only "~type=6", and no method at
// all yields an empty text.
INSTANTIATE_TEST_SUITE_P(
    Texts, UploadTextsTest,
    ::testing::Values(
        TextsCase{"Handling", {{"HandlingEnabled", "1"}, {"HandlingBase", "2.00"}}, &ShippingUploadTexts::handling,
                  "~base=2.00~caption=Handling Charge:~minimum=0.00~rate=0.00~type=0"},
        TextsCase{"HandlingOff", {{"HandlingEnabled", "0"}, {"HandlingBase", "2.00"}},
                  &ShippingUploadTexts::handling, ""},
        TextsCase{"FlagMustBeExactlyOne", {{"InsuranceEnabled", "1 "}}, &ShippingUploadTexts::insurance, ""},
        TextsCase{"Insurance", {{"InsuranceEnabled", "1"}, {"InsuranceType", "3"}, {"InsuranceLabel", ""}},
                  &ShippingUploadTexts::insurance, "~base=0.00~minimum=0.00~rate=0.00~type=3"},
        TextsCase{"Discount", {{"GlobalDisEnabled", "1"}, {"GlobalDisType", "1"}, {"GlobalDisRate", "5"}},
                  &ShippingUploadTexts::discount,
                  "~compare=0~point=0~caption=Order Discount~savings=5~type=1"},
        TextsCase{"Minimum", {{"MinimumShipping", "1"}, {"MinimumRate", "10"}, {"MinimumMessage", "Buy more"}},
                  &ShippingUploadTexts::minimum, "~comparison=0~caption=Buy more~rate=10~ship=1"},
        TextsCase{"RateCalculationWithoutMessage", {{"OSta", "1"}, {"OSmg", ""}, {"OSCompareType", "2"}},
                  &ShippingUploadTexts::shipping,
                  "~type=1~shipping=bytotal~base=0.00~rate=0.00~minimum=0.00"},
        TextsCase{"CompareTypeOutOfRange", {{"OSta", "1"}, {"OSCompareType", "7"}}, &ShippingUploadTexts::shipping,
                  "~type=1~shipping=~base=0.00~message=Shipping Charges Automatically Calculated~rate=0.00"
                  "~minimum=0.00"},
        TextsCase{"CompareTypeMissing", {{"OSta", "2"}, {"OSCompareType", ""}, {"OBaseChart", "A = $1;\r\n"}},
                  &ShippingUploadTexts::shipping, "~type=2~rate=0.00~chart=A = $1;\r\n"},
        TextsCase{"MultipleBaseRate", {{"OSta", "2"}, {"OWgt", "1.5"}}, &ShippingUploadTexts::shipping,
                  "~type=2~shipping=byweight~rate=1.5"},
        TextsCase{"SingleChartByDollar", {{"OSta", "3"}, {"RateChartData", ";0-5;10-7.5;\n"}},
                  &ShippingUploadTexts::shipping, "~type=3~comparison=bytotal~chart=;0-5;10-7.5;\n"},
        TextsCase{"MultipleChartByQuantity",
                  {{"OSta", "4"}, {"RateChartComparison", "2"}, {"MRateChartData", "Ground;0-5;\n"}},
                  &ShippingUploadTexts::shipping, "~type=4~comparison=byquantity~chart=Ground;0-5;\n"},
        TextsCase{"ChartComparisonOutOfRange", {{"OSta", "3"}, {"RateChartComparison", "9"}},
                  &ShippingUploadTexts::shipping, "~type=3~comparison="},
        TextsCase{"Ups",
                  {{"OSta", "5"}, {"UPSOrig", "1"}, {"UPSPickup", "4"}, {"UPSPackage", "2"}, {"UPSOrigZip", "00901"},
                   {"UPSFallPrice", "9.5"}},
                  &ShippingUploadTexts::shipping,
                  "~type=5~origin=PR~postal=00901~method=Customer Counter~package=2"
                  "~service=1;1;1;1;1;1;1;0;0;0;0;~fallprice=9.5"},
        TextsCase{"UpsUnknownOriginAndPickup", {{"OSta", "5"}, {"UPSOrig", "2"}, {"UPSPickup", "-1"}},
                  &ShippingUploadTexts::shipping,
                  "~type=5~origin=~method=~package=0~service=1;1;1;1;1;1;1;0;0;0;0;"},
        TextsCase{"UnknownMethod", {{"OSta", "6"}}, &ShippingUploadTexts::shipping, "~type=6"},
        TextsCase{"NoMethod", {{"OSta", ""}}, &ShippingUploadTexts::shipping, ""}),
    [](const ::testing::TestParamInfo<TextsCase>& info) { return std::string(info.param.name); });

// An upload counts as accepted only when the post succeeded and the answer lacks the refusal
// sentence. The match is case-sensitive: the all-lower-case sentence still counts as accepted.
TEST(UploadAnswer, OnlyThePostAndTheAbsenceOfTheRefusalCount) {
  EXPECT_TRUE(UploadAccepted(true, "<html>anything</html>"));
  EXPECT_TRUE(UploadAccepted(true, ""));
  EXPECT_FALSE(UploadAccepted(false, ""));
  EXPECT_FALSE(UploadAccepted(true, "Saved. Your Checkout HTML Has Not Been Changed. Or has it?"));
  EXPECT_TRUE(UploadAccepted(true, "your checkout html has not been changed"));
}

// ---- Against the sandbox program ----------------------------------------

// Scripted prompts over the sandbox fixture.
class ShippingUploadTest : public testing::UploadSandboxTest {
 protected:
  // These are the fields the sandbox holds from a shipping upload; the result is empty when
  // nothing was posted.
  sandbox::Fields Received() { return Held().shipping; }

  testing::ScriptedPrompter prompts_;
};

// The method is UPS with pickup code 2, and the fallback message carries a quote, a percent sign,
// an ampersand and a non-ASCII byte. All of these must arrive exactly as stored after form
// encoding. The password typed at the prompt stays in AdminPassword afterwards.
TEST_F(ShippingUploadTest, TheStoredSettingsArriveWithTheirMappings) {
  StartSandbox();
  Values values = FreshAccount();
  values["OSta"] = "5";
  values["UPSPickup"] = "2";
  values["UPSFallMessage"] = "Call us: \"50% off\" & more \xe9";
  values["HandlingEnabled"] = "1";
  Store(values);
  prompts_.ExpectPassword(true, kPassword);
  EXPECT_EQ(UploadShippingSettings(nullptr), ShippingUploadOutcome::kDone);
  // The upload shows one busy indication for its single post.
  EXPECT_EQ(prompts_.busy_count(), 1);
  const sandbox::Fields received = Received();
  EXPECT_EQ(sandbox::FieldValue(received, "shipping"),
            "~type=5~origin=US~method=One Time Pickup~package=0~service=1;1;1;1;1;1;1;0;0;0;0;"
            "~fallmessage=Call us: \"50% off\" & more \xe9");
  EXPECT_EQ(sandbox::FieldValue(received, "handling"),
            "~base=0.00~caption=Handling Charge:~minimum=0.00~rate=0.00~type=0");
  EXPECT_EQ(sandbox::FieldValue(received, "discount"), "");
  EXPECT_EQ(AdminPassword(), kPassword);
}

// When the password prompt is cancelled, the call returns before any post, so no busy indication
// appears and the sandbox receives nothing.
TEST_F(ShippingUploadTest, ACancelledPromptSendsNothing) {
  StartSandbox();
  Store(FreshAccount());
  prompts_.ExpectPassword(false);
  EXPECT_EQ(UploadShippingSettings(nullptr), ShippingUploadOutcome::kCancelled);
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(prompts_.busy_count(), 0);
}

// With a wrong password the sandbox refuses the upload. The result is kFailed and a warning
// captioned "Warning" with no icon, and no shipping fields are held.
TEST_F(ShippingUploadTest, ARefusingAnswerShowsTheWarning) {
  StartSandbox();
  Store(FreshAccount());
  prompts_.ExpectPassword(true, "wrong").ExpectMessage(kShippingUploadWarning);
  EXPECT_EQ(UploadShippingSettings(nullptr), ShippingUploadOutcome::kFailed);
  EXPECT_EQ(prompts_.shown().back().caption, "Warning");
  EXPECT_EQ(prompts_.shown().back().icon, PromptIcon::kNone);
  EXPECT_TRUE(Received().empty());
}

// Under the 404 fault the service answers with an error page, which must count as a failed upload
// followed by the same warning.
TEST_F(ShippingUploadTest, AnErrorPageOfTheServiceIsNoSave) {
  StartSandbox({"--fault", "404"});
  Store(FreshAccount());
  prompts_.ExpectPassword(true, kPassword).ExpectMessage(kShippingUploadWarning);
  EXPECT_EQ(UploadShippingSettings(nullptr), ShippingUploadOutcome::kFailed);
  EXPECT_TRUE(Received().empty());
}

// Under the hang fault, with the extra arguments 1 and 2, the call must still end in kFailed
// within 20 seconds. The log must hold "12002" and the retried body with the password replaced by
// asterisks.
TEST_F(ShippingUploadTest, AHungServiceEndsInTheWarning) {
  StartSandbox({"--fault", "hang"});
  Store(FreshAccount());
  prompts_.ExpectPassword(true, kPassword).ExpectMessage(kShippingUploadWarning);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(UploadShippingSettings(nullptr, 1, 2), ShippingUploadOutcome::kFailed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_THAT(work_.Read(kLogFileName), HasSubstr("12002"));
  // The retry logs the body, with the password masked.
  EXPECT_THAT(work_.Read(kLogFileName), HasSubstr("password=********&zovaction=uploadshipping"));
  EXPECT_THAT(work_.Read(kLogFileName), ::testing::Not(HasSubstr("a%26b")));
}

// With an empty CurrentSerial the call returns kNoAccount before any prompt, so no sandbox or
// scripted prompt is needed.
TEST_F(ShippingUploadTest, WithoutAnAccountNothingIsAsked) {
  WriteProductValue("CurrentSerial", "");
  EXPECT_EQ(UploadShippingSettings(nullptr), ShippingUploadOutcome::kNoAccount);
}

}  // namespace
}  // namespace quillcart
