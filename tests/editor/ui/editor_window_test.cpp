/*
 * Drives EditorWindow and its session through what a user or the automation does: opening and
 * creating pages, closing one with unsaved changes, opening a changed file again, previewing in a
 * browser, running registered menu commands and editing a component. Each test owns a TempStore,
 * whose folder File() builds paths in, and a ScriptedPrompter whose queued messages, file choices
 * and browser launches answer the window's questions in place of dialogs. Where a test checks
 * prompts_.done(), every queued answer must have been used.
 */
#include "editor/ui/editor_window.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "editor/ui/source_view.h"
#include "quillcart_test_paths.h"
#include "services/store.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart::editor {
namespace {

class EditorWindowTest : public ::testing::Test {
 protected:
  // Every file a test writes or opens is placed in the temporary store's folder through this.
  std::string File(const std::string& name) const { return store_.folder() + "/" + name; }

  testing::TempStore store_;
  testing::ScriptedPrompter prompts_;
};

TEST_F(EditorWindowTest, TabsFollowThePageAtTheTop) {
  EditorWindow window({});
  window.NewPage();
  ASSERT_TRUE(WriteFileBytes(File("shop.htm"), "<p>shop</p>\r\n").ok);
  ASSERT_TRUE(window.session().Open(File("shop.htm")).ok);
  auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("Pages"));
  ASSERT_NE(tabs, nullptr);
  // NewPage made tab 0 and the opened file tab 1; the page just opened becomes the current tab.
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("shop.htm"));
  tabs->setCurrentIndex(0);
  EXPECT_EQ(window.session().TopIndex(), 0) << "the tab the user picks is the page at the top";
  ASSERT_TRUE(window.session().InsertHtml("<b>").ok);
  // An edit to page 0 marks its tab by appending " *" to the title.
  EXPECT_TRUE(tabs->tabText(0).endsWith(QStringLiteral(" *")));
}

TEST_F(EditorWindowTest, ClosingAModifiedPageAsksFirst) {
  EditorWindow window({});
  window.NewPage();
  ASSERT_TRUE(window.session().InsertHtml("<p>").ok);
  prompts_.ExpectMessage("Save changes", PromptAnswer::kCancel);
  // Cancel keeps the page: ClosePage returns false and the count stays at 1.
  EXPECT_FALSE(window.ClosePage(0));
  EXPECT_EQ(window.session().PageCount(), 1u);
  // Yes leads to a save-as prompt answered with kept.htm; the page is written there before it is
  // closed.
  prompts_.ExpectMessage("Save changes", PromptAnswer::kYes).ExpectFile(true, File("kept.htm"));
  EXPECT_TRUE(window.ClosePage(0));
  EXPECT_EQ(window.session().PageCount(), 0u);
  std::string saved;
  ASSERT_TRUE(ReadFileBytes(File("kept.htm"), saved));
  EXPECT_EQ(saved, "<p>");
}

// A page opened again while it has unsaved changes (the toolbar's second
// checkout download) is read again only when the merchant says so.
TEST_F(EditorWindowTest, OpeningAChangedPageAgainAsksBeforeReadingIt) {
  EditorWindow window({});
  const std::string path = File("checkout.html");
  ASSERT_TRUE(WriteFileBytes(path, "first").ok);
  ASSERT_TRUE(window.session().Open(path).ok);
  ASSERT_TRUE(window.session().InsertHtml("<b>").ok);
  struct Case {
    const char* name;
    PromptAnswer answer;
    std::string download;
    std::string shown;
  };
  // Both cases act on the same page in turn: No leaves "<b>first" still modified, then Yes
  // replaces it with the file's text, which is why the page ends unmodified after the loop.
  for (const Case& c : {Case{"No keeps the changes", PromptAnswer::kNo, "second", "<b>first"},
                        Case{"Yes reads the file", PromptAnswer::kYes, "third", "third"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.download).ok);
    const std::size_t asked = prompts_.shown().size();
    prompts_.ExpectMessage("checkout.html was opened again, but it has changes that are not saved", c.answer);
    // Open returns before the question is asked, so the test waits for the count of shown prompts
    // to grow by one.
    ASSERT_TRUE(window.session().Open(path).ok) << "the open is answered before the question";
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts_.shown().size() == asked + 1; }));
    EXPECT_EQ(prompts_.shown().back().buttons, PromptButtons::kYesNo);
    EXPECT_EQ(window.session().BufferAt(0).Text(), c.shown);
  }
  EXPECT_FALSE(window.session().BufferAt(0).Modified());
  EXPECT_TRUE(prompts_.done());
}

TEST_F(EditorWindowTest, PreviewInBrowserSavesFirstAndOpensTheFile) {
  EditorWindow window({});
  window.NewPage();
  ASSERT_TRUE(window.session().InsertHtml("<p>").ok);
  prompts_.ExpectFile(false);
  window.PreviewInBrowser();
  prompts_.ExpectFile(true, File("p.htm")).ExpectBrowser("file://" + File("p.htm"));
  window.PreviewInBrowser();
  EXPECT_TRUE(prompts_.done());
}

// The toolbar's Preview in Browser: a browser that cannot start is told,
// with the page's address; the title names the page's folder.
TEST_F(EditorWindowTest, ToolbarPreviewTellsABrowserThatCannotStart) {
  EditorWindow window({});
  const std::string path = File("shop.html");
  ASSERT_TRUE(WriteFileBytes(path, "<p>tea</p>").ok);
  ASSERT_TRUE(window.session().Open(path).ok);
  // The title is the file name, its folder in parentheses, then the editor's name.
  EXPECT_EQ(window.windowTitle(),
            QStringLiteral("shop.html (") + QFile::decodeName(QByteArray::fromStdString(store_.folder())) +
                QStringLiteral(") - Quillcart Editor"));
  auto* preview = window.findChild<QAction*>(QStringLiteral("PreviewInBrowser"));
  ASSERT_NE(preview, nullptr);
  auto* toolbar = window.findChild<QWidget*>(QStringLiteral("PageToolBar"));
  ASSERT_NE(toolbar, nullptr);
  EXPECT_TRUE(toolbar->actions().contains(preview));
  const std::string refused = "the browser did not start (xdg-open status 4): Running as root without "
                              "--no-sandbox is not supported.";
  prompts_.ExpectBrowserFailure("file://" + path, refused).ExpectMessage("file://" + path);
  preview->trigger();
  // The last shown prompt must be a Warning that carries the refusal text.
  EXPECT_EQ(prompts_.shown().back().caption, "Warning");
  EXPECT_NE(prompts_.shown().back().text.find(refused), std::string::npos);
  EXPECT_TRUE(prompts_.done());
}

TEST_F(EditorWindowTest, RegisteredCommandsStartTheirProgram) {
  // A folder name with a blank and a comma: only an argument vector keeps it whole.
  const std::string folder = File("tool, one");
  std::filesystem::create_directories(folder);
  const std::string program = folder + "/start tool";
  // The script writes its marker beside itself, so the marker only appears if the whole path
  // reached it intact.
  ASSERT_TRUE(WriteFileBytes(program, "#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n").ok);
  ::chmod(program.c_str(), 0755);
  ASSERT_EQ(WriteRegistryText(kUserRoot, kEditorMenusKeyPath, "menuZovMain", "menuZovMain=2,,1,&Quillcart,Table"),
            kStatusOk);
  ASSERT_EQ(WriteRegistryText(kUserRoot, kEditorCommandsKeyPath, "commandZov",
                              "2,,1,\"Quillcart\", \"&Launch Quillcart\", \"" + program +
                                  "\",,0,\"Displays the Quillcart Toolbar\", "),
            kStatusOk);
  EditorWindow window({});
  QMenu* menu = nullptr;
  // The menu is found by the caption written in the registered menu value.
  for (QAction* action : window.menuBar()->actions())
    if (action->text() == QStringLiteral("&Quillcart")) menu = action->menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  QAction* launch = menu->actions().front();
  EXPECT_EQ(launch->text(), QStringLiteral("&Launch Quillcart"));
  EXPECT_EQ(launch->statusTip(), QStringLiteral("Displays the Quillcart Toolbar"));
  launch->trigger();
  const QString marker = QString::fromStdString(folder + "/marker");
  // The program may finish after trigger returns, so the test waits up to ten seconds for the
  // marker.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 10000));
}

TEST_F(EditorWindowTest, AProgramThatCannotStartIsReported) {
  ASSERT_EQ(WriteRegistryText(kUserRoot, kEditorCommandsKeyPath, "commandX",
                              "2,,1,\"Tools\", \"&Missing\", \"" + File("none") + "\",,0,\"\", "),
            kStatusOk);
  EditorWindow window({});
  // Only the command entry is written; its action is found by the command's entry name.
  QAction* missing = window.findChild<QAction*>(QStringLiteral("commandX"));
  ASSERT_NE(missing, nullptr);
  prompts_.ExpectMessage("Cannot start");
  missing->trigger();
}

TEST_F(EditorWindowTest, EditingAComponentRewritesItAsOneUndoableStep) {
  // The window is given one component, "fake", loaded from the test build of the fake component
  // library.
  EditorWindow window({{"fake", "fake", "Fake Button", QUILLCART_FAKE_COMPONENT}});
  window.NewPage();
  const std::string page =
      "<p>a</p>\r\n<!--webbot bot='fake' startspan -->\r\n<p>old</p><!--webbot bot='fake' endspan -->\r\n";
  ASSERT_TRUE(window.session().InsertHtml(page).ok);
  PageBuffer& buffer = window.session().BufferAt(0);

  // Offset 2 is inside "<p>a</p>", outside any webbot span, so editing reports there is no
  // component and changes nothing.
  buffer.SetCursor(2);
  prompts_.ExpectMessage("no component");
  window.EditComponent();
  EXPECT_EQ(buffer.Text(), page);

  // "<p>a</p>\r\n" is 10 bytes, so offset 20 lies inside the start comment and the status label
  // names the component.
  buffer.SetCursor(20);
  auto* status = window.findChild<QLabel*>(QStringLiteral("ComponentStatus"));
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->text().contains(QStringLiteral("Fake Button"))) << status->text().toStdString();
  window.EditComponent();
  // The fake edit wraps the span's content, including the "\r\n" after the start comment, in a
  // form and sets ClientSide and PREVIEW; the start comment is written back with double quotes and
  // the PREVIEW value escaped.
  EXPECT_EQ(buffer.Text(),
            "<p>a</p>\r\n<!--webbot bot=\"fake\" startspan ClientSide PREVIEW=\"&lt;img src=&quot;fake.gif&quot;&gt;\" -->"
            "<form>\r\n<p>old</p></form><!--webbot bot=\"fake\" endspan -->\r\n");
  EXPECT_EQ(buffer.Cursor(), 10u) << "the insertion point stays on the component, at its start";
  // A single undo restores the original page, so the rewrite was one edit.
  window.ViewAt(0)->undo();
  EXPECT_EQ(buffer.Text(), page);
}

}  // namespace
}  // namespace quillcart::editor
