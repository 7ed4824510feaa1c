/*
 * Tests the Qt prompter's conversions and each kind of prompt it shows, answering the modal
 * dialogs through ModalDriver callbacks that inspect and close them. Filters written as
 * description|pattern pairs become Qt's "Description (patterns)" form, and colours convert to and
 * from a packed value whose low byte is red. Message boxes, input boxes and the colour and file
 * choosers each report the button or value chosen, and the password asker can be swapped for a
 * plain function. The busy cursor and RunBusy are checked for leaving no override cursor behind
 * and for keeping the window thread's event loop running while work runs on another thread.
 */
#include "services/ui/qt_prompter.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using testing::ClickButtonWithText;
using testing::ModalDriver;

struct FilterCase {
  const char* name;
  const char* filter;
  const char* qt_filter;
};

class FileFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileFilterTest, BecomesQtsForm) {
  EXPECT_EQ(QtFileFilter(GetParam().filter).toStdString(), GetParam().qt_filter);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, FileFilterTest,
    ::testing::Values(
        FilterCase{"TwoKinds", "Pictures|*.jpg;*.gif|All files|*.*", "Pictures (*.jpg *.gif);;All files (*.*)"},
        FilterCase{"OneKind", "Checkout page|*.html", "Checkout page (*.html)"},
        FilterCase{"MissingPattern", "Anything|", "Anything (*)"},
        FilterCase{"DescriptionOnly", "Anything", "Anything (*)"},
        FilterCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(ColorRef, RedIsTheLowByte) {
  // For 0x00112233, the low byte 0x33 is red, 0x22 is green and 0x11 is blue. Converting back puts
  // zero in the top byte, so pure red gives 0x000000ff.
  QColor color = ColorFromRef(0x00112233u);
  EXPECT_EQ(color.red(), 0x33);
  EXPECT_EQ(color.green(), 0x22);
  EXPECT_EQ(color.blue(), 0x11);
  EXPECT_EQ(ColorRefFrom(color), 0x00112233u);
  EXPECT_EQ(ColorRefFrom(QColor(255, 0, 0)), 0x000000ffu);
}

struct MessageCase {
  const char* name;
  PromptButtons buttons;
  const char* click;  // button text
  PromptAnswer answer;
};

class QtMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(QtMessageTest, AnswersWithTheButtonClicked) {
  const MessageCase& c = GetParam();
  QWidget owner;
  QString caption;
  QString text;
  QWidget* parent = nullptr;
  ModalDriver click([&](QWidget* box) {
    caption = box->windowTitle();
    // The text is read through the "text" property, and the markup string must arrive unchanged.
    text = box->property("text").toString();
    parent = box->parentWidget();
    // Buttons are found by their visible text, so each case's click value must match the label on
    // screen.
    ClickButtonWithText(box, QString::fromLatin1(c.click));
  });
  PromptAnswer answer = QtPrompts().Message({"Warning", "<b>Price</b> must be a number", c.buttons,
                                             PromptIcon::kWarning, &owner});
  EXPECT_TRUE(click.ran());
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(caption, QStringLiteral("Warning"));
  EXPECT_EQ(text, QStringLiteral("<b>Price</b> must be a number"));
  // The box must be parented to the owner given in the request.
  EXPECT_EQ(parent, &owner);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, QtMessageTest,
    ::testing::Values(MessageCase{"Ok", PromptButtons::kOk, "OK", PromptAnswer::kOk},
                      MessageCase{"OkCancelCancelled", PromptButtons::kOkCancel, "Cancel", PromptAnswer::kCancel},
                      MessageCase{"Yes", PromptButtons::kYesNo, "Yes", PromptAnswer::kYes},
                      MessageCase{"No", PromptButtons::kYesNo, "No", PromptAnswer::kNo},
                      MessageCase{"YesNoCancelCancelled", PromptButtons::kYesNoCancel, "Cancel",
                                  PromptAnswer::kCancel}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Types `typed` into the box's line edit and presses `button`.
std::function<void(QWidget*)> TypeAndPress(const QString& typed, const QString& button) {
  // typed and button are captured by value because the callback runs later, after TypeAndPress has
  // returned.
  return [typed, button](QWidget* box) {
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(typed);
    ClickButtonWithText(box, button);
  };
}

TEST(QtInput, OkGivesTheTypedTextCancelTheDefault) {
  {
    // The inner block ends the first driver before the second is made, so only one driver is in
    // force for each Input call.
    ModalDriver type(TypeAndPress(QStringLiteral("Gift wrap"), QStringLiteral("OK")));
    EXPECT_EQ(QtPrompts().Input({"Option", "Name of the option:", "Colour", nullptr}), "Gift wrap");
  }
  ModalDriver cancel(TypeAndPress(QStringLiteral("Gift wrap"), QStringLiteral("Cancel")));
  // Cancel gives back the default "Colour", not the text typed into the box.
  EXPECT_EQ(QtPrompts().Input({"Option", "Name of the option:", "Colour", nullptr}), "Colour");
}

TEST(QtPassword, AskerCanBeReplaced) {
  std::string password;
  // AskPassword runs this function instead of showing a form; the empty function passed at the end
  // keeps the replacement from outliving this test.
  SetPasswordAsker([](QWidget*, std::string& typed) {
    typed = "from the form";
    return true;
  });
  EXPECT_TRUE(QtPrompts().AskPassword(nullptr, password));
  EXPECT_EQ(password, "from the form");
  SetPasswordAsker({});
}

TEST(QtChoosers, ColourComesBackAsColorRef) {
  std::uint32_t color = 0x00112233u;
  QColor started;
  ModalDriver choose([&](QWidget* chooser) {
    started = chooser->property("currentColor").value<QColor>();
    chooser->setProperty("currentColor", QColor(0x10, 0x20, 0x30));
    static_cast<QDialog*>(chooser)->accept();
  });
  EXPECT_TRUE(QtPrompts().ChooseColor(nullptr, color));
  // The chooser opens on the given value decoded with red low, so 0x00112233 becomes (0x33, 0x22,
  // 0x11); choosing (0x10, 0x20, 0x30) packs back to 0x00302010.
  EXPECT_EQ(started, QColor(0x33, 0x22, 0x11));
  EXPECT_EQ(color, 0x00302010u);
  ModalDriver cancel([](QWidget* chooser) { static_cast<QDialog*>(chooser)->reject(); });
  // A rejected chooser returns false and leaves color as it was.
  EXPECT_FALSE(QtPrompts().ChooseColor(nullptr, color));
  EXPECT_EQ(color, 0x00302010u);
}

TEST(QtChoosers, FileChooserGivesTheChosenPath) {
  testing::TempStore folder;
  std::string picture = folder.folder() + "/buy.gif";
  std::ofstream(picture) << "GIF89a";
  std::string path;
  ModalDriver choose([&](QWidget* chooser) {
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Button picture"));
    // The file name field is found by this object name and filled with the full path of a file
    // that exists.
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(picture));
    static_cast<QDialog*>(chooser)->accept();
  });
  FileRequest request{"Button picture", "Pictures|*.gif;*.jpg", folder.folder()};
  EXPECT_TRUE(QtPrompts().ChooseFile(request, path));
  EXPECT_EQ(path, picture);
}

TEST(QtBusyCursor, NestsWithTheApplicationOverride) {
  // SetBusy(true) sets a wait cursor and SetBusy(false) removes it; the null check shows that no
  // override remains, so calls must come in pairs.
  QtPrompts().SetBusy(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QtPrompts().SetBusy(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtBusyWork, RunsOffTheWindowThreadAndKeepsTimersGoing) {
  QThread* window_thread = QThread::currentThread();
  QThread* work_thread = nullptr;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  // The 5 ms timer counts ticks while the work sleeps 120 ms; more than 3 ticks shows that the
  // window thread kept processing events instead of blocking on the work.
  timer.start(5);
  QtPrompts().RunBusy(nullptr, "Sending", [&work_thread] {
    work_thread = QThread::currentThread();
    QThread::msleep(120);
  });
  timer.stop();
  EXPECT_NE(work_thread, nullptr);
  EXPECT_NE(work_thread, window_thread);
  EXPECT_GT(ticks, 3) << "the window thread stood still during the work";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace quillcart
