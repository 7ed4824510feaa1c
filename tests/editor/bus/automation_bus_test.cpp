// The editor's automation over a private session bus: the real
// quillcart-editor, started on demand from its service file, driven through
// the generated proxies as the toolbar drives it.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "automation/automation_target.h"
#include "editor_proxy.h"
#include "explorer_proxy.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

// Returns the whole file, or the marker "<missing>" when it cannot be opened, so a copy that was
// never written fails the comparison instead of reading as an empty string.
std::string ReadBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

// A failed ASSERT_TRUE here returns only from this helper, not from the calling test, so a test
// whose file could not be written goes on and fails again at its later checks.
void WriteBytes(const std::string& path, const std::string& bytes) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// One editor per test, started by the first call and ended by its process id
// afterwards.
class AutomationBusTest : public ::testing::Test {
 protected:
  // Both proxies use the one session bus connection and the well-known names and object paths from
  // the automation header; the editor is started by bus activation, not by anything in this
  // constructor.
  AutomationBusTest()
      : bus_(QDBusConnection::sessionBus()),
        editor_(QString::fromLatin1(kEditorBusName), QString::fromLatin1(kEditorObjectPath), bus_),
        explorer_(QString::fromLatin1(kExplorerBusName), QString::fromLatin1(kExplorerObjectPath), bus_) {
    // Twenty seconds per call leave room for the first call of each test, which has to wait for
    // the editor to be started and to register.
    editor_.setTimeout(20000);
    explorer_.setTimeout(20000);
  }

  // Asks the bus for the process behind the editor's name and sends it SIGTERM, then polls every
  // 20 ms, at most 200 times (about four seconds), until the name is released, so the next test's
  // first call starts a new editor instead of reaching this one while it exits.
  ~AutomationBusTest() override {
    QDBusReply<uint> pid = bus_.interface()->servicePid(QString::fromLatin1(kEditorBusName));
    // If no editor was started the reply is invalid and nothing is signalled; a zero pid is
    // skipped because kill with 0 would signal the test's own process group.
    if (pid.isValid() && pid.value() > 0) ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
    // The names go when the process does; the next test starts a fresh one.
    for (int i = 0; i < 200 && bus_.interface()->isServiceRegistered(QString::fromLatin1(kEditorBusName)); ++i)
      QThread::msleep(20);
  }

  // Joins a name onto the test's own temporary folder with a slash.
  std::string File(const std::string& name) const { return folder_.folder() + "/" + name; }

  QDBusConnection bus_;
  FrontPageEditorInterface editor_;
  FrontPageExplorerInterface explorer_;
  // Destroyed after the destructor body has signalled the editor and waited for its name to go.
  testing::TempStore folder_;
};

// The first call of the test starts the editor; a valid reply whose URL starts with "unsaved:"
// shows it came up with a new, never-saved page on top.
TEST_F(AutomationBusTest, TheEditorStartsOnDemandWithAnUnsavedPage) {
  ASSERT_TRUE(bus_.isConnected());
  QDBusReply<QString> url = editor_.vtiGetTopPageURL();
  ASSERT_TRUE(url.isValid()) << url.error().message().toStdString();
  EXPECT_TRUE(url.value().startsWith(QStringLiteral("unsaved:"))) << url.value().toStdString();
}

// Follows the toolbar's flow: the explorer opens the file, the editor reports it as the top page,
// an insert marks it unsaved, and a copy still yields the bytes last saved.
TEST_F(AutomationBusTest, InsertingIntoAPageAndCopyingItsSavedContent) {
  const std::string page = File("shop.htm");
  WriteBytes(page, "<html>\r\n</html>\r\n");
  ASSERT_TRUE(QDBusReply<void>(explorer_.vtiEditWebPage(QString::fromStdString(page))).isValid());
  QDBusReply<QString> url = editor_.vtiGetTopPageURL();
  ASSERT_TRUE(url.isValid());
  EXPECT_EQ(url.value().toStdString(), "file://" + page);

  // The bool reply is the unsaved state of the page named by the URL; other is passed for the
  // call's extra argument and its value is not checked.
  bool other = true;
  QDBusReply<bool> unsaved = editor_.vtiQueryWebPageEx(url.value(), QString(), other);
  ASSERT_TRUE(unsaved.isValid());
  EXPECT_FALSE(unsaved.value());

  ASSERT_TRUE(QDBusReply<void>(editor_.vtiInsertHTML(QStringLiteral("<p>new</p>"))).isValid());
  unsaved = editor_.vtiQueryWebPageEx(url.value(), QString(), other);
  ASSERT_TRUE(unsaved.isValid());
  EXPECT_TRUE(unsaved.value());

  // The copy is taken after the insert, so matching the original bytes shows the explorer copies
  // the saved file rather than the edited buffer.
  const std::string copy = File("copy.htm");
  QDBusReply<void> copied = explorer_.vtiGetDocToFile(url.value(), QString::fromStdString(copy));
  ASSERT_TRUE(copied.isValid()) << copied.error().message().toStdString();
  EXPECT_EQ(ReadBytes(copy), "<html>\r\n</html>\r\n") << "the saved content, not the edit";

  // With empty arguments a new page is put on top, and its URL starts with "unsaved:" again.
  ASSERT_TRUE(QDBusReply<void>(editor_.vtiNewWebPage(QString(), QString(), QString())).isValid());
  QDBusReply<QString> fresh = editor_.vtiGetTopPageURL();
  ASSERT_TRUE(fresh.isValid());
  EXPECT_TRUE(fresh.value().startsWith(QStringLiteral("unsaved:")));
}

TEST_F(AutomationBusTest, TextsAreUtf8OnTheBusAndWindows1252Inside) {
  // A page named and filled with characters beyond ASCII: the file keeps its
  // Windows-1252 bytes, the bus carries UTF-8.
  const std::string page = File("caf\xc3\xa9.htm");
  // The content is single bytes above 0x7F that are not valid UTF-8 by themselves, so any
  // conversion on the way through the editor would change them and fail the comparison at the end.
  WriteBytes(page, "Caf\xe9 \x80");
  // The path holds UTF-8 bytes, so it becomes a QString through fromUtf8 before crossing the bus,
  // and the expected URL is built the same way.
  ASSERT_TRUE(QDBusReply<void>(explorer_.vtiEditWebPage(QString::fromUtf8(page))).isValid());
  QDBusReply<QString> url = editor_.vtiGetTopPageURL();
  ASSERT_TRUE(url.isValid());
  EXPECT_EQ(url.value(), QString::fromUtf8("file://" + page));
  // The target name carries multi-byte UTF-8 as well, so the path coming in over the bus must also
  // be decoded as UTF-8 for the file to appear under this name.
  const std::string copy = File("copy \xe2\x82\xac.htm");
  ASSERT_TRUE(QDBusReply<void>(explorer_.vtiGetDocToFile(url.value(), QString::fromUtf8(copy))).isValid());
  EXPECT_EQ(ReadBytes(copy), "Caf\xe9 \x80");
}

// A page in a folder named in Cyrillic: its path crosses the bus and comes
// back as the file system names it, and a second download shows.
TEST_F(AutomationBusTest, APageInAFolderNamedOutsideWindows1252OpensAndReadsAgain) {
  // The folder's name is multi-byte UTF-8; mkpath creates it along with any missing parents.
  const std::string folder = File("\xd0\x9c\xd0\xb0\xd0\xb3\xd0\xb0\xd0\xb7\xd0\xb8\xd0\xbd");
  ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(folder)));
  const std::string page = folder + "/checkout.html";
  WriteBytes(page, "first");
  QDBusReply<void> opened = explorer_.vtiEditWebPage(QString::fromUtf8(page));
  ASSERT_TRUE(opened.isValid()) << opened.error().message().toStdString();
  QDBusReply<QString> url = editor_.vtiGetTopPageURL();
  ASSERT_TRUE(url.isValid());
  EXPECT_EQ(url.value(), QString::fromUtf8("file://" + page));

  // The file is rewritten while its page is open and then opened again; the copy reading "second"
  // proves the second open reread the file, and the URL from the first open still names the page.
  WriteBytes(page, "second");
  ASSERT_TRUE(QDBusReply<void>(explorer_.vtiEditWebPage(QString::fromUtf8(page))).isValid());
  const std::string copy = folder + "/copy.html";
  QDBusReply<void> copied = explorer_.vtiGetDocToFile(url.value(), QString::fromUtf8(copy));
  ASSERT_TRUE(copied.isValid()) << copied.error().message().toStdString();
  EXPECT_EQ(ReadBytes(copy), "second") << "the page was read again";
}

// Each call in the table runs while the array is built, in order, and only its error is kept;
// every error must carry the editor's automation error name and a non-empty message, and
// afterwards the editor must still answer with a.htm as its top page.
TEST_F(AutomationBusTest, FailingCallsComeBackAsErrors) {
  const std::string page = File("a.htm");
  WriteBytes(page, "A");
  ASSERT_TRUE(QDBusReply<void>(explorer_.vtiEditWebPage(QString::fromStdString(page))).isValid());
  const QString url = QString::fromStdString("file://" + page);
  struct Case {
    const char* name;
    QDBusError error;
  };
  // Declared before the table so the query call can be handed it as an lvalue.
  bool other = false;
  const Case cases[] = {
      {"open a missing file", QDBusReply<void>(explorer_.vtiEditWebPage(QString::fromStdString(File("none.htm")))).error()},
      {"query an unknown page", QDBusReply<bool>(editor_.vtiQueryWebPageEx(QStringLiteral("file:///x.htm"), QString(), other)).error()},
      {"copy an unknown page", QDBusReply<void>(explorer_.vtiGetDocToFile(QStringLiteral("file:///x.htm"), QString::fromStdString(File("c.htm")))).error()},
      {"copy into a missing folder", QDBusReply<void>(explorer_.vtiGetDocToFile(url, QString::fromStdString(File("no/c.htm")))).error()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.name().toStdString(), kAutomationErrorName) << c.name;
    EXPECT_FALSE(c.error.message().isEmpty()) << c.name;
  }
  QDBusReply<QString> still = editor_.vtiGetTopPageURL();
  ASSERT_TRUE(still.isValid()) << "the editor keeps serving after refusing";
  EXPECT_EQ(still.value(), url);
}

}  // namespace
}  // namespace quillcart

// InitGoogleTest takes its own flags out of argv first; the QCoreApplication that Qt D-Bus needs
// is then built from what remains, and no event loop runs, so each proxy call blocks until its
// reply arrives or times out.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
