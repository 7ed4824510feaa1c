// The security settings without a display: reading the service's record,
// the checks of OK, the store writes with the key's check, the upload body,
// and the purchase button writer refusing a key stored on another computer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "services/encodings.h"
#include "services/store.h"
#include "settings/security_settings.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_fields.h"
#include "storefront/purchase_reader.h"
#include "storefront/purchase_writer.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;

struct AnswerCase {
  const char* name;
  std::string answer;
  const char* field;
  std::string value;
};

class AnswerValueTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerValueTest, FindsTheValue) {
  // AnswerValue returns the text after "name=" up to the next "\n" or the end; a missing name or a
  // missing "=" gives empty. Only "\n" ends a value, so a trailing "\r" is kept, and any "=" after
  // the first belongs to the value.
  EXPECT_EQ(AnswerValue(GetParam().answer, GetParam().field), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerValueTest,
    ::testing::Values(AnswerCase{"MiddleLine", "registered=yes\nkey=abc\nlevel=url\n", "key", "abc"},
                      AnswerCase{"LastLineWithoutBreak", "registered=yes\nurlpath=http://x/y", "urlpath", "http://x/y"},
                      AnswerCase{"Missing", "registered=yes\n", "level", ""},
                      AnswerCase{"NoEqualsAfterTheName", "registered=yes\nlevel", "level", ""},
                      AnswerCase{"EqualsLast", "registered=yes\nlevel=", "level", ""},
                      AnswerCase{"BreakRightAfterEquals", "registered=\nlevel=url\n", "registered", ""},
                      AnswerCase{"FirstOccurrenceAnywhere", "monkey=1\nkey=2\n", "key", "1"},
                      AnswerCase{"LetterCaseAsWritten", "KEY=1\nkey=2\n", "key", "2"},
                      AnswerCase{"EqualsInTheValue", "urlpath=http://x/?a=b\n", "urlpath", "http://x/?a=b"},
                      AnswerCase{"CarriageReturnStays", "level=url\r\n", "level", "url\r"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(SecurityRecord, AnEmptyRegisteredIsNoRecord) {
  SecurityRecord record;
  record.level = "untouched";
  // An empty registered value, or an answer with no registered line at all, gives false and leaves
  // record untouched.
  EXPECT_FALSE(ReadSecurityRecord("registered=\nlevel=url\nkey=\nurlpath=http://shop/\n", record));
  EXPECT_FALSE(ReadSecurityRecord("<html>Incorrect Login.</html>", record));
  EXPECT_EQ(record.level, "untouched");
}

TEST(SecurityRecord, KeyEntryIsAllowedOnlyWithoutAKey) {
  SecurityRecord record;
  ASSERT_TRUE(ReadSecurityRecord("registered=yes\nlevel=url\nkey=\nurlpath=http://shop/\n", record));
  EXPECT_EQ(record.level, "url");
  EXPECT_EQ(record.urlpath, "http://shop/");
  EXPECT_TRUE(record.key_entry_allowed);
  // The record is reused, and key_entry_allowed is worked out again on each read.
  ASSERT_TRUE(ReadSecurityRecord("registered=yes\nkey= \t\r\nlevel=encrypt\n", record));
  EXPECT_TRUE(record.key_entry_allowed) << "spaces and control characters are no key";
  ASSERT_TRUE(ReadSecurityRecord("registered=yes\nkey= k \nlevel=encrypt\n", record));
  EXPECT_EQ(record.key, " k ") << "the key is kept as received";
  EXPECT_FALSE(record.key_entry_allowed);
}

TEST(SecurityModes, LevelsAndTheirTexts) {
  // Only the exact lowercase levels are known; anything else, the empty text included, falls back
  // to kStandard. The loop checks that SecurityModeText gives back a level that maps to the same
  // mode.
  EXPECT_EQ(SecurityModeFromLevel("default"), SecurityMode::kStandard);
  EXPECT_EQ(SecurityModeFromLevel("url"), SecurityMode::kUrlChecking);
  EXPECT_EQ(SecurityModeFromLevel("encrypt"), SecurityMode::kEncryption);
  EXPECT_EQ(SecurityModeFromLevel("force"), SecurityMode::kForcedEncryption);
  EXPECT_EQ(SecurityModeFromLevel("Force"), SecurityMode::kStandard);
  EXPECT_EQ(SecurityModeFromLevel("paranoid"), SecurityMode::kStandard);
  EXPECT_EQ(SecurityModeFromLevel(""), SecurityMode::kStandard);
  for (SecurityMode mode : {SecurityMode::kStandard, SecurityMode::kUrlChecking, SecurityMode::kEncryption,
                            SecurityMode::kForcedEncryption}) {
    EXPECT_EQ(SecurityModeFromLevel(SecurityModeText(mode)), mode);
  }
}

struct ChoiceCase {
  const char* name;
  SecurityMode mode;
  std::string key;
  std::string confirmation;
  bool key_entry_allowed;
  const char* problem;  // empty: accepted
};

class SecurityChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SecurityChoiceTest, ChecksOfOk) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(CheckSecurityChoice(c.mode, c.key, c.confirmation, c.key_entry_allowed), c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SecurityChoiceTest,
    ::testing::Values(
        ChoiceCase{"StandardWithoutKey", SecurityMode::kStandard, "", "", true, ""},
        ChoiceCase{"UrlWithoutKey", SecurityMode::kUrlChecking, "", "", true, ""},
        ChoiceCase{"EncryptionWithoutKey", SecurityMode::kEncryption, "", "", true, kEmptyKeyMessage},
        ChoiceCase{"ForcedWithoutKey", SecurityMode::kForcedEncryption, "", "", false, kEmptyKeyMessage},
        ChoiceCase{"KeysDiffer", SecurityMode::kEncryption, "abc", "abd", true, kKeyMismatchMessage},
        ChoiceCase{"KeysDifferInCase", SecurityMode::kEncryption, "abc", "ABC", true, kKeyMismatchMessage},
        ChoiceCase{"StandardWithTypedKeyUnconfirmed", SecurityMode::kStandard, "abc", "", true, kKeyMismatchMessage},
        ChoiceCase{"KeysMatch", SecurityMode::kForcedEncryption, "abc", "abc", true, ""},
        ChoiceCase{"ServiceKeyNeedsNoConfirmation", SecurityMode::kForcedEncryption, "abc", "", false, ""}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(SecurityUploadBody, JoinedExactly) {
  // Values are URL-escaped with lowercase hex and a space as "+", so "p&w" becomes "p%26w" and "k
  // y+1" becomes "k+y%2b1". The mode is sent as its level text "force", and every pair, including
  // the last, ends with "&".
  EXPECT_EQ(SecurityUploadBody("1234", "p&w", SecurityMode::kForcedEncryption, "k y+1", "http://x/?a=b"),
            "merchant=1234&password=p%26w&zovaction=uploadsecurity&security=force&encryptkey=k+y%2b1"
            "&urlpath=http%3a%2f%2fx%2f%3fa%3db&");
}

// Two computers, told apart by their machine keys.
class SecurityStoreTest : public testing::StoreTest {
 protected:
  // Each test starts on the computer whose machine key is "AAAA"; OnComputer swaps the key source
  // to act as another one, and TearDown empties it for later tests.
  void SetUp() override {
    UseAccount("1234");
    OnComputer("AAAA");
  }
  void TearDown() override { SetMachineKeySource({}); }

  static void OnComputer(const std::string& machine_key) {
    SetMachineKeySource([machine_key] { return machine_key; });
  }

  static PurchaseButton Mug() {
    PurchaseButton button;
    button.sku = "MUG-1";
    button.price = 12.5;
    button.description = "Blue mug";
    button.caption = "Add To Shopping Cart";
    return button;
  }

  testing::ScriptedPrompter prompts_;
};

TEST_F(SecurityStoreTest, StoresModeKeyAndCheck) {
  // The key is stored encoded. Decoding gives it back, the stored text does not hold it plainly,
  // and a non-empty check value is kept alongside it.
  EXPECT_EQ(StoreSecuritySettings(SecurityMode::kEncryption, "my secret"), kStatusOk);
  EXPECT_EQ(ReadAccountValue(kSecurityValueName), "encrypt");
  const std::string stored = ReadAccountValue(kEncryptionKeyValueName);
  EXPECT_EQ(DecodeStoredKey(stored), "my secret");
  EXPECT_EQ(stored.find("my secret"), std::string::npos);
  const std::string check = ReadAccountValue(kEncryptionKeyCheckValueName);
  EXPECT_FALSE(check.empty());
  EXPECT_TRUE(StoredKeyCheckHolds(stored, check));
}

TEST_F(SecurityStoreTest, StandardModeWithEmptyKeyStoresEmptyTexts) {
  StoreSecuritySettings(SecurityMode::kEncryption, "old key");
  StoreSecuritySettings(SecurityMode::kStandard, "");
  // Standard mode with an empty key overwrites the earlier key and check with empty texts rather
  // than leaving them.
  EXPECT_EQ(ReadAccountValue(kSecurityValueName), "default");
  EXPECT_EQ(ReadAccountValue(kEncryptionKeyValueName), "");
  EXPECT_EQ(ReadAccountValue(kEncryptionKeyCheckValueName), "");
}

TEST_F(SecurityStoreTest, TheCheckFailsOnAnotherComputer) {
  StoreSecuritySettings(SecurityMode::kForcedEncryption, "my secret");
  const std::string stored = ReadAccountValue(kEncryptionKeyValueName);
  const std::string check = ReadAccountValue(kEncryptionKeyCheckValueName);
  OnComputer("BBBB");
  // On "BBBB" the same stored text decodes to something else and the check fails, which is what
  // lets the writer notice a store copied from another computer.
  EXPECT_NE(DecodeStoredKey(stored), "my secret");
  EXPECT_FALSE(StoredKeyCheckHolds(stored, check));
}

TEST_F(SecurityStoreTest, WriterRefusesAKeyStoredOnAnotherComputer) {
  StoreSecuritySettings(SecurityMode::kEncryption, "my secret");
  OnComputer("BBBB");
  prompts_.ExpectMessage("Open Security Settings again");
  std::string html = SkeletonForm("1234");
  const std::string before = html;
  // The writer must refuse, leave html unchanged and show exactly one message, under the caption
  // "Security Warning".
  EXPECT_FALSE(WritePurchaseButton(Mug(), html));
  EXPECT_EQ(html, before);
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown()[0].caption, "Security Warning");

  // Storing the key anew on this computer (what Security Settings does)
  // makes the writer work again, with the right key.
  StoreSecuritySettings(SecurityMode::kEncryption, "my secret");
  // After the key is stored again on "BBBB", the writer succeeds and puts a "zovkey" field into
  // the page.
  EXPECT_TRUE(WritePurchaseButton(Mug(), html));
  PurchaseButton read;
  ReadPurchaseButton(read, html);
  EXPECT_EQ(read.sku, "MUG-1");
  EXPECT_THAT(html, HasSubstr("zovkey"));
}

TEST_F(SecurityStoreTest, ButtonBuiltOutsideTheDialogIsRefusedToo) {
  StoreSecuritySettings(SecurityMode::kForcedEncryption, "my secret");
  OnComputer("BBBB");
  prompts_.ExpectMessage("Open Security Settings again");
  PurchaseBuild build = BuildPurchaseButton("", "1234", "c:\\", {{"sku", "MUG-1"}, {"description", "Blue mug"}, {"price", "9"}});
  // BuildPurchaseButton applies the same check, returning the message in problem with an empty
  // html.
  EXPECT_EQ(build.problem, kStoredKeyUnusableMessage);
  EXPECT_EQ(build.html, "");
}

TEST_F(SecurityStoreTest, WithoutProtectionTheKeyIsNotConsulted) {
  // URL checking does not use the key, so a key stored on another computer does not block writing.
  StoreSecuritySettings(SecurityMode::kUrlChecking, "my secret");
  OnComputer("BBBB");
  std::string html = SkeletonForm("1234");
  EXPECT_TRUE(WritePurchaseButton(Mug(), html));
  EXPECT_THAT(html, HasSubstr("value=\"MUG-1\""));
}

TEST_F(SecurityStoreTest, AKeyStoredWithoutACheckIsStillUsed) {
  // Stores written before checks were kept hold only the key.
  WriteAccountValue(kSecurityValueName, "encrypt");
  WriteAccountValue(kEncryptionKeyValueName, EncodeStoredKey("my secret"));
  std::string html = SkeletonForm("1234");
  // With no check value stored, the key is used rather than refused, and the written page still
  // carries "zovkey".
  EXPECT_TRUE(WritePurchaseButton(Mug(), html));
  EXPECT_THAT(html, HasSubstr("zovkey"));
}

}  // namespace
}  // namespace quillcart
