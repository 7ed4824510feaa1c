// TSecurityForm: the record it opens with (canned answers for the odd ones,
// the sandbox for the real exchanges), the radio rules, the key fields, the
// checks of OK, the store writes and the upload; the security export; and
// the writer's key check recovering after the dialog stored the key anew.

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/command_steps.h"
#include "services/encodings.h"
#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/store.h"
#include "services/ui/qt_text.h"
#include "settings/security_settings.h"
#include "settings/ui/security_form.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_writer.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/sandbox_process.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"
#include "zovcust.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using testing::Child;

// The "&" in the password makes every post encode it, as "Se%26cret" in the fetch.
constexpr const char* kPassword = "Se&cret";
constexpr const char* kAdminUrl = "http://cart.quillcart.example/a/admin.dll";

class SecurityFormTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    UseAccount("1234");
    WriteProductValue(kAdminEndpointName, kAdminUrl);
    // Holding the password in advance lets Open post its fetch at once; the tests that open the
    // form script no password prompt.
    AdminPassword() = kPassword;
  }
  void TearDown() override {
    // The form is destroyed before the shared password is cleared and the machine key source is
    // reset to its empty default.
    form_.reset();
    AdminPassword().clear();
    SetMachineKeySource({});
  }

  // The service as the sandbox plays it; `key` is the one it already holds.
  void StartSandbox(const std::string& key = "") {
    std::vector<std::string> arguments = {"--merchant", "1234", "--password", kPassword};
    // "--key" is passed only for a non-empty key, so the default sandbox holds no key.
    if (!key.empty()) arguments.insert(arguments.end(), {"--key", key});
    sandbox_ = std::make_unique<testing::SandboxProcess>(arguments);
    ASSERT_GT(sandbox_->port(), 0);
    ASSERT_TRUE(SetConnectRoute(sandbox_->Route()));
  }

  // A service that answers every post with `body`.
  void ServeCanned(const std::string& body) {
    // Every post, fetch or upload alike, gets the same body. The route sends port 80 of the admin
    // host to this local server, and its requests() records each post in order.
    canned_ = std::make_unique<testing::RawHttpServer>(testing::RawHttpServer::Response("200 OK", body));
    ASSERT_TRUE(SetConnectRoute(":80:127.0.0.1:" + std::to_string(canned_->port())));
  }

  void Open() {
    form_ = std::make_unique<TSecurityForm>(nullptr);
    // Open runs the fetch of the security record; opened() must be true before any control is
    // checked.
    form_->Open();
    ASSERT_TRUE(form_->opened());
  }

  QRadioButton* Radio(int number) {
    // The radio buttons are found by object name: 1 is standard, 2 URL checking, 3 encryption and
    // 4 forced, as the tests use them.
    const std::string name = "RadioButton" + std::to_string(number);
    return Child<QRadioButton>(form_.get(), name.c_str());
  }
  QLineEdit* Edit(const char* name) { return Child<QLineEdit>(form_.get(), name); }
  // The key, its confirmation and the three labels must always share one enabled state; the key
  // edit's state is returned.
  bool KeyFieldsEnabled() {
    const bool key = Edit("Key")->isEnabled();
    EXPECT_EQ(Edit("KeyConfirm")->isEnabled(), key);
    for (const char* label : {"Label1", "Label2", "Label3"}) {
      EXPECT_EQ(Child<QWidget>(form_.get(), label)->isEnabled(), key) << label;
    }
    return key;
  }
  void TypeKey(const QString& key, const QString& confirmation) {
    // Typing goes through key clicks rather than setText, so the edits' length limit applies as it
    // would for a user.
    QTest::keyClicks(Edit("Key"), key);
    QTest::keyClicks(Edit("KeyConfirm"), confirmation);
  }
  std::string SandboxState() {
    std::string answer;
    // This matches the colours test: the sandbox's state text is returned for substring checks.
    EXPECT_TRUE(HttpPost("http://cart.quillcart.example/sandbox/state", "", answer, 5, 1));
    return answer;
  }

  testing::ScriptedPrompter prompts_;
  testing::HttpWorkFolder work_{"quillcart-security-form"};
  std::unique_ptr<testing::SandboxProcess> sandbox_;
  std::unique_ptr<testing::RawHttpServer> canned_;
  std::unique_ptr<TSecurityForm> form_;
};

TEST_F(SecurityFormTest, UrlLevelWithoutKeyOpensInUrlChecking) {
  // The record's level "url" selects radio 2 and fills the URL field, and the empty key leaves key
  // entry allowed but off. Radio 3 enables only the key fields and radio 1 disables both groups.
  ServeCanned("registered=yes\nlevel=url\nkey=\nurlpath=http://www.example.com/shop/\n");
  Open();
  EXPECT_TRUE(Radio(2)->isChecked());
  EXPECT_TRUE(Edit("URL")->isEnabled());
  EXPECT_EQ(Edit("URL")->text(), "http://www.example.com/shop/");
  EXPECT_FALSE(KeyFieldsEnabled());
  EXPECT_TRUE(form_->keyEntryAllowed());
  ASSERT_EQ(canned_->requests().size(), 1u);
  EXPECT_THAT(canned_->requests()[0], HasSubstr("merchant=1234&password=Se%26cret&zovaction=getsecurity&"));

  Radio(3)->click();
  EXPECT_TRUE(KeyFieldsEnabled());
  EXPECT_FALSE(Edit("URL")->isEnabled());
  Radio(1)->click();
  EXPECT_FALSE(KeyFieldsEnabled());
  EXPECT_FALSE(Edit("URL")->isEnabled());
}

TEST_F(SecurityFormTest, UnknownLevelOpensInStandard) {
  // An unrecognised level falls back to the standard radio with URL and key fields off.
  ServeCanned("registered=yes\nlevel=paranoid\nkey=\nurlpath=\n");
  Open();
  EXPECT_TRUE(Radio(1)->isChecked());
  EXPECT_FALSE(Edit("URL")->isEnabled());
  EXPECT_FALSE(KeyFieldsEnabled());
}

TEST_F(SecurityFormTest, EncryptLevelWithoutKeyOpensForKeyEntry) {
  ServeCanned("registered=yes\nlevel=encrypt\nkey=\nurlpath=\n");
  Open();
  EXPECT_TRUE(Radio(3)->isChecked());
  EXPECT_TRUE(KeyFieldsEnabled());
}

struct FailedFetchCase {
  const char* name;
  std::string answer;
};

class FailedFetchTest : public SecurityFormTest, public ::testing::WithParamInterface<FailedFetchCase> {};

// The form is only shown here, not opened, so the fetch must start on its own after showing. The
// warning is owned by the form, and the form then closes as Rejected.
TEST_P(FailedFetchTest, WarnsAndCloses) {
  ServeCanned(GetParam().answer);
  prompts_.ExpectMessage(kNoRecordMessage);
  form_ = std::make_unique<TSecurityForm>(nullptr);
  form_->show();
  EXPECT_TRUE(QTest::qWaitFor([this] { return form_->opened() && !form_->isVisible(); }, 5000));
  EXPECT_EQ(form_->result(), QDialog::Rejected);
  ASSERT_FALSE(prompts_.shown().empty());
  EXPECT_EQ(prompts_.shown().back().caption, "Warning");
  EXPECT_EQ(prompts_.shown().back().owner, form_.get());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedFetchTest,
    ::testing::Values(FailedFetchCase{"RegisteredEmpty", "registered=\nlevel=url\nkey=\nurlpath=http://x/\n"},
                      FailedFetchCase{"LoginPage", "<html><b>Incorrect Login.</b></html>"}),
    [](const ::testing::TestParamInfo<FailedFetchCase>& info) { return std::string(info.param.name); });

// With no account the fetch gives up before posting, so the canned server sees no request.
TEST_F(SecurityFormTest, WithoutAccountTheFetchFailsWithoutPosting) {
  ServeCanned("registered=yes\n");
  WriteProductValue("CurrentSerial", "");
  prompts_.ExpectMessage(kNoRecordMessage);
  form_ = std::make_unique<TSecurityForm>(nullptr);
  form_->Open();
  EXPECT_TRUE(canned_->requests().empty());
}

TEST_F(SecurityFormTest, ServiceKeyIsShownDisabledAndUploadedUnchanged) {
  // A key the service already holds is shown but stays read-only even under radio 4. On OK the
  // level "force" is stored and uploaded, and the key is stored encoded but unchanged.
  StartSandbox("Held Key 7");
  Open();
  EXPECT_FALSE(form_->keyEntryAllowed());
  EXPECT_EQ(Edit("Key")->text(), "Held Key 7");
  EXPECT_FALSE(KeyFieldsEnabled());
  Radio(4)->click();
  EXPECT_FALSE(KeyFieldsEnabled()) << "a key held by the service cannot be typed over";
  testing::Click(form_.get(), "Button1");
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_EQ(ReadAccountValue(kSecurityValueName), "force");
  EXPECT_EQ(DecodeStoredKey(ReadAccountValue(kEncryptionKeyValueName)), "Held Key 7");
  EXPECT_THAT(SandboxState(), HasSubstr("m/1234/security/level=force\n"));
}

TEST_F(SecurityFormTest, KeyFieldsAreMaskedWithAShowToggle) {
  ServeCanned("registered=yes\nlevel=encrypt\nkey=\nurlpath=\n");
  Open();
  EXPECT_EQ(Edit("Key")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Edit("KeyConfirm")->echoMode(), QLineEdit::Password);
  Child<QCheckBox>(form_.get(), "ShowKey")->setChecked(true);
  EXPECT_EQ(Edit("Key")->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(Edit("KeyConfirm")->echoMode(), QLineEdit::Normal);
  Child<QCheckBox>(form_.get(), "ShowKey")->setChecked(false);
  EXPECT_EQ(Edit("Key")->echoMode(), QLineEdit::Password);
}

// The twentieth character is dropped from both edits, so the differing "X" and "Y" never reach the
// check and the 19-character key is accepted and stored.
TEST_F(SecurityFormTest, NineteenCharactersAreTakenAndNoTwentieth) {
  StartSandbox();
  Open();
  Radio(3)->click();
  const QString nineteen = QStringLiteral("abcdefghij123456789");
  TypeKey(nineteen + "X", nineteen + "Y");
  EXPECT_EQ(Edit("Key")->text(), nineteen);
  EXPECT_EQ(Edit("KeyConfirm")->text(), nineteen);
  testing::Click(form_.get(), "Button1");
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_EQ(DecodeStoredKey(ReadAccountValue(kEncryptionKeyValueName)), FromQString(nineteen));
  EXPECT_THAT(SandboxState(), HasSubstr("m/1234/security/level=encrypt\n"));
}

struct RefusedOkCase {
  const char* name;
  int radio;
  const char* key;
  const char* confirmation;
  const char* message;
};

class RefusedOkTest : public SecurityFormTest, public ::testing::WithParamInterface<RefusedOkCase> {};

TEST_P(RefusedOkTest, WarnsStoresNothingAndFocusesTheKey) {
  // The stored level starts as "before" to show that a refused OK writes nothing. The form is
  // shown so the key edit can take focus, and qWaitFor allows up to 2000 ms for it.
  ServeCanned("registered=yes\nlevel=default\nkey=\nurlpath=\n");
  WriteAccountValue(kSecurityValueName, "before");
  Open();
  form_->show();
  Radio(GetParam().radio)->click();
  TypeKey(GetParam().key, GetParam().confirmation);
  prompts_.ExpectMessage(GetParam().message);
  testing::Click(form_.get(), "Button1");
  EXPECT_EQ(prompts_.shown().back().caption, "Security Warning");
  EXPECT_EQ(ReadAccountValue(kSecurityValueName), "before");
  EXPECT_EQ(canned_->requests().size(), 1u) << "only the fetch was posted";
  EXPECT_TRUE(QTest::qWaitFor([this] { return Edit("Key")->hasFocus(); }, 2000));
}

// Encryption or forced security with an empty key is refused with the empty-key message, and keys
// that differ with the mismatch message.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedOkTest,
    ::testing::Values(RefusedOkCase{"EncryptionWithoutKey", 3, "", "", kEmptyKeyMessage},
                      RefusedOkCase{"ForcedWithoutKey", 4, "", "", kEmptyKeyMessage},
                      RefusedOkCase{"KeysDiffer", 3, "alpha", "alpah", kKeyMismatchMessage}),
    [](const ::testing::TestParamInfo<RefusedOkCase>& info) { return std::string(info.param.name); });

TEST_F(SecurityFormTest, CancelWritesAndSendsNothing) {
  // Cancel leaves the level unstored and posts nothing after the fetch.
  ServeCanned("registered=yes\nlevel=url\nkey=\nurlpath=http://x/\n");
  Open();
  Radio(1)->click();
  testing::Click(form_.get(), "Button2");
  EXPECT_EQ(form_->result(), QDialog::Rejected);
  EXPECT_EQ(ReadAccountValue(kSecurityValueName), "");
  EXPECT_EQ(canned_->requests().size(), 1u);
}

// The standard level with empty key fields replaces a stale stored key with an empty value, not
// with the old one.
TEST_F(SecurityFormTest, StandardWithEmptyKeysStoresAnEmptyKey) {
  StartSandbox();
  WriteAccountValue(kEncryptionKeyValueName, EncodeStoredKey("stale"));
  Open();
  testing::Click(form_.get(), "Button1");
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_EQ(ReadAccountValue(kSecurityValueName), "default");
  EXPECT_EQ(ReadAccountValue(kEncryptionKeyValueName), "");
}

// The canned answer is not an acceptance, so the upload is refused after the level was already
// stored locally. The second request is the upload, with the URL path form-encoded and an empty
// key.
TEST_F(SecurityFormTest, RefusedUploadWarnsWithSettingsStoredLocally) {
  ServeCanned("registered=yes\nlevel=url\nkey=\nurlpath=http://x/\n");
  Open();
  prompts_.ExpectMessage(kSecurityNotChangedMessage);
  testing::Click(form_.get(), "Button1");
  EXPECT_NE(form_->result(), QDialog::Accepted);
  EXPECT_EQ(prompts_.shown().back().caption, "Warning");
  EXPECT_EQ(ReadAccountValue(kSecurityValueName), "url");
  ASSERT_EQ(canned_->requests().size(), 2u);
  EXPECT_THAT(canned_->requests()[1],
              HasSubstr("zovaction=uploadsecurity&security=url&encryptkey=&urlpath=http%3a%2f%2fx%2f&"));
}

// With no password held, the export prompts first; cancelling returns 0 and nothing is posted.
TEST_F(SecurityFormTest, ExportAsksThePasswordFirst) {
  MarkTutorialDone();
  AdminPassword().clear();
  ServeCanned("registered=yes\n");
  prompts_.ExpectPassword(false);
  EXPECT_EQ(ShowSecurity(), 0);
  EXPECT_TRUE(canned_->requests().empty());
}

TEST_F(SecurityFormTest, KeyStoredOnAnotherComputerIsRecoveredByANewFetch) {
  MarkTutorialDone();
  AdminPassword().clear();
  StartSandbox();
  // The stored key's encoding depends on the machine key source, so switching from "AAAA" to
  // "BBBB" later stands in for a move to another computer. Each ModalDriver acts on the modal
  // form, and ShowSecurity returns 1 once OK is pressed.
  SetMachineKeySource([] { return std::string("AAAA"); });

  // The merchant enters the key through the export on the first computer.
  prompts_.ExpectPassword(true, kPassword);
  testing::ModalDriver enter([](QWidget* dialog) {
    auto* form = static_cast<TSecurityForm*>(dialog);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->opened(); }, 5000));
    Child<QRadioButton>(dialog, "RadioButton3")->click();
    QTest::keyClicks(Child<QLineEdit>(dialog, "Key"), "Shop Key 1");
    QTest::keyClicks(Child<QLineEdit>(dialog, "KeyConfirm"), "Shop Key 1");
    testing::Click(dialog, "Button1");
  });
  EXPECT_EQ(ShowSecurity(), 1);
  EXPECT_TRUE(enter.ran());

  PurchaseButton mug;
  mug.sku = "MUG-1";
  mug.caption = "Add To Shopping Cart";
  std::string html = SkeletonForm("1234");

  // Another computer: the stored key no longer decodes, and the writer says so.
  SetMachineKeySource([] { return std::string("BBBB"); });
  prompts_.ExpectMessage("Open Security Settings again");
  EXPECT_FALSE(WritePurchaseButton(mug, html));

  // Security Settings again: the service's key is fetched and stored anew.
  prompts_.ExpectPassword(true, kPassword);
  testing::ModalDriver again([](QWidget* dialog) {
    auto* form = static_cast<TSecurityForm*>(dialog);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->opened(); }, 5000));
    EXPECT_EQ(Child<QLineEdit>(dialog, "Key")->text(), "Shop Key 1");
    EXPECT_FALSE(form->keyEntryAllowed());
    testing::Click(dialog, "Button1");
  });
  EXPECT_EQ(ShowSecurity(), 1);
  EXPECT_TRUE(again.ran());

  // After the new fetch stored the key under "BBBB", the writer succeeds. The button carries "~"
  // followed by the Base64 of the key's RC4 applied to the SKU.
  EXPECT_TRUE(WritePurchaseButton(mug, html));
  EXPECT_THAT(html, HasSubstr("\"~" + Encode64(Rc4Text("Shop Key 1", "MUG-1")) + "\""));
}

}  // namespace
}  // namespace quillcart
