// A component library runs inside the editor's process and asks the editor,
// over the session bus, for the URL of the page at the top while the editor
// is busy running it. The call must be answered at once, not wait on the
// editor.

#include <QDBusConnection>
#include <QDBusReply>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "automation/automation_target.h"
#include "editor_proxy.h"
#include "editor/automation_server.h"

namespace quillcart::editor {
namespace {

TEST(InProcessBusTest, TheEditorAnswersItsOwnComponentsWithoutWaiting) {
  EditorSession session;
  session.NewPage();
  AutomationServer server(session);
  QString why;
  ASSERT_TRUE(server.Register(QDBusConnection::sessionBus(), why)) << why.toStdString();

  // No event loop runs here, as none runs inside an edit callback.
  FrontPageEditorInterface editor(QString::fromLatin1(kEditorBusName), QString::fromLatin1(kEditorObjectPath),
                     QDBusConnection::sessionBus());
  editor.setTimeout(5000);
  QElapsedTimer clock;
  clock.start();
  QDBusReply<QString> url = editor.vtiGetTopPageURL();
  ASSERT_TRUE(url.isValid()) << url.error().message().toStdString();
  EXPECT_EQ(url.value().toStdString(), session.TopPageUrl());
  EXPECT_LT(clock.elapsed(), 4000) << "the call waited for the busy editor";
}

TEST(InProcessBusTest, ASecondServerDoesNotTakeTheNames) {
  EditorSession first_session;
  AutomationServer first(first_session);
  QString why;
  ASSERT_TRUE(first.Register(QDBusConnection::sessionBus(), why)) << why.toStdString();
  QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
  EditorSession second_session;
  {
    AutomationServer second(second_session);
    EXPECT_FALSE(second.Register(other, why));
    EXPECT_FALSE(why.isEmpty());
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

}  // namespace
}  // namespace quillcart::editor
