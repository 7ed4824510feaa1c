#pragma once

// The editor's automation on the session bus: FrontPage.Editor at
// /FrontPage/Editor and FrontPage.Explorer at /FrontPage/Explorer, both
// served from one EditorSession. Texts are UTF-8 on the bus and converted to
// Windows-1252 here; URLs and file paths are the file system's own bytes,
// never narrowed. An operation the session refuses answers with the D-Bus
// error kAutomationErrorName and the session's reason.

#include <QDBusConnection>
#include <QString>

#include <memory>

#include "automation/automation_target.h"
#include "editor/editor_session.h"

namespace quillcart::editor {

class EditorAutomation final : public EditorTarget {
  Q_OBJECT
 public:
  explicit EditorAutomation(EditorSession& session, QObject* parent = nullptr);

  void vtiNewWebPage(const QString& url, const QString& webUrl, const QString& title) override;
  void vtiInsertHTML(const QString& html) override;
  QString vtiGetTopPageURL() override;
  bool vtiQueryWebPageEx(const QString& url, const QString& unused, bool& other) override;

 private:
  EditorSession& session_;
};

class ExplorerAutomation final : public ExplorerTarget {
  Q_OBJECT
 public:
  explicit ExplorerAutomation(EditorSession& session, QObject* parent = nullptr);

  void vtiEditWebPage(const QString& urlOrPath) override;
  void vtiGetDocToFile(const QString& url, const QString& path) override;

 private:
  EditorSession& session_;
};

// Both objects with their adaptors, registered on a connection for as long as
// the server lives.
class AutomationServer {
 public:
  explicit AutomationServer(EditorSession& session);
  ~AutomationServer();
  AutomationServer(const AutomationServer&) = delete;
  AutomationServer& operator=(const AutomationServer&) = delete;

  // Registers the objects and takes both bus names. False, with the reason in
  // `why`, when the bus cannot be reached or a name is owned by another
  // program (another editor is running); nothing stays registered then.
  bool Register(QDBusConnection connection, QString& why);

 private:
  void Unregister();

  std::unique_ptr<EditorAutomation> editor_;
  std::unique_ptr<ExplorerAutomation> explorer_;
  std::unique_ptr<QDBusConnection> connection_;
  bool editor_name_ = false;
  bool explorer_name_ = false;
};

}  // namespace quillcart::editor
