/*
 * Drives the modal administrator password form through ModalDriver, whose callback inspects and
 * answers the form once it is shown, and checks what AskAdminPassword leaves in AdminPassword. The
 * fixture installs the Qt prompter with SetPrompts and restores the one it replaced afterwards. It
 * also seeds the password with "before", so each answer shows whether the password was replaced.
 * Ok and Enter store the typed text, even when empty, converted to Windows-1252; Cancel and
 * closing the window keep the old one. A last test reads the raw store file to check that the
 * typed password is absent.
 */
#include "services/ui/password_form.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "services/store.h"
#include "services/ui/qt_prompter.h"
#include "settings/admin_password.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using testing::Child;
using testing::Click;
using testing::ModalDriver;

// The Qt prompter in force for one test, with the library's password kept
// aside.
class PasswordFormTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    // The name carries a non-ASCII byte, and the label test expects the matching Unicode
    // character, so the form converts the account text rather than showing raw bytes.
    UseAccount("4711", "Acme \xe9 Widgets");
    // SetPrompts returns the prompter it replaced; it is kept for TearDown because the prompter is
    // global.
    previous_ = SetPrompts(&QtPrompts());
    AdminPassword() = "before";
  }
  void TearDown() override {
    SetPrompts(previous_);
    // AdminPassword is global state, so clearing it keeps later tests from seeing this one's
    // value.
    AdminPassword().clear();
  }

  Prompter* previous_ = nullptr;
};

TEST_F(PasswordFormTest, ShowsTheAccountAndHidesTheTypedText) {
  ModalDriver look([](QWidget* form) {
    EXPECT_EQ(form->objectName(), QStringLiteral("PasswordForm"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZOV Password"));
    EXPECT_EQ(Child<QLabel>(form, "Label3")->text(), QString::fromUtf8("Merchant Name: Acme \u00e9 Widgets"));
    EXPECT_EQ(Child<QLabel>(form, "Label2")->text(), QStringLiteral("Serial Number: 4711"));
    EXPECT_EQ(Child<QLabel>(form, "Label1")->text(), QStringLiteral("ZOV Administrator Password:"));
    auto* password = Child<QLineEdit>(form, "Password");
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->maxLength(), 254);
    EXPECT_EQ(Child<QPushButton>(form, "Button1")->text(), QStringLiteral("Ok"));
    EXPECT_TRUE(Child<QPushButton>(form, "Button1")->isDefault());
    EXPECT_EQ(Child<QPushButton>(form, "Button2")->text(), QStringLiteral("Cancel"));
    // Cancelling makes AskAdminPassword return false without touching the password.
    Click(form, "Button2");
  });
  EXPECT_FALSE(AskAdminPassword());
  // ran() shows the callback really saw the form; if the form were never shown, none of the
  // expectations inside would have run.
  EXPECT_TRUE(look.ran());
}

struct AnswerCase {
  const char* name;
  const char* typed;  // UTF-8, as the widget holds it
  void (*close)(QWidget* form);
  bool confirmed;
  // Differs from typed only in the non-ASCII case, where the stored bytes are in the other
  // encoding.
  const char* password_after;  // Windows-1252
};

class PasswordAnswerTest : public PasswordFormTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PasswordAnswerTest, OnlyOkReplacesThePassword) {
  const AnswerCase& c = GetParam();
  ModalDriver answer([&c](QWidget* form) {
    Child<QLineEdit>(form, "Password")->setText(QString::fromUtf8(c.typed));
    c.close(form);
  });
  EXPECT_EQ(AskAdminPassword(), c.confirmed);
  EXPECT_TRUE(answer.ran());
  EXPECT_EQ(AdminPassword(), c.password_after);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PasswordAnswerTest,
    ::testing::Values(
        AnswerCase{"Ok", "a&b=c+d%", [](QWidget* f) { Click(f, "Button1"); }, true, "a&b=c+d%"},
        AnswerCase{"EnterPressesOk", "s3cret",
                   [](QWidget* f) { QTest::keyClick(Child<QLineEdit>(f, "Password"), Qt::Key_Return); }, true,
                   "s3cret"},
        AnswerCase{"OkWithNothingTyped", "", [](QWidget* f) { Click(f, "Button1"); }, true, ""},
        AnswerCase{"NonAsciiBecomesCp1252", "caf\u00e9", [](QWidget* f) { Click(f, "Button1"); }, true,
                   "caf\xe9"},
        AnswerCase{"Cancel", "typed", [](QWidget* f) { Click(f, "Button2"); }, false, "before"},
        AnswerCase{"WindowFrame", "typed", [](QWidget* f) { f->close(); }, false, "before"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(PasswordFormTest, ThePasswordNeverReachesTheStore) {
  ModalDriver answer([](QWidget* form) {
    Child<QLineEdit>(form, "Password")->setText(QStringLiteral("Unmistakable-Pw-93"));
    Click(form, "Button1");
  });
  ASSERT_TRUE(AskAdminPassword());
  // Writing a value ensures that the store file exists; the non-empty check then keeps the search
  // below from passing on an empty read.
  WriteAccountValue("Touch", "so the store file exists");
  std::ifstream file(store_.path(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("Unmistakable-Pw-93"), std::string::npos);
}

}  // namespace
}  // namespace quillcart
