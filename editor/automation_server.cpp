/*
 * Exposes one EditorSession on the session bus through two Qt objects, each wrapped by an adaptor
 * that forwards bus calls to its vti methods. Each method converts its texts, runs one session
 * operation and, when the session reports failure, hands the session's reason to Refuse.
 * AutomationServer owns both objects and the connection it registered on. Register must succeed
 * before bus calls can reach the objects, and Unregister, run at the start of each Register and
 * from the destructor, releases whatever an earlier Register took.
 */
#include "editor/automation_server.h"

#include <QDBusConnectionInterface>
#include <QFile>

#include "automation/editoradaptor.h"
#include "automation/exploreradaptor.h"
#include "services/ui/qt_text.h"

namespace quillcart::editor {
namespace {

// URLs and paths cross the bus as the file system names its files.
std::string FileName(const QString& text) { return QFile::encodeName(text).toStdString(); }

// The inverse of FileName, so a URL the session hands back reaches the bus decoded from the same
// file-system bytes it was stored as.
QString FileText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

EditorAutomation::EditorAutomation(EditorSession& session, QObject* parent)
    : EditorTarget(parent), session_(session) {}

// All three arguments are ignored, because NewPage takes none of them.
void EditorAutomation::vtiNewWebPage(const QString&, const QString&, const QString&) { session_.NewPage(); }

void EditorAutomation::vtiInsertHTML(const QString& html) {
  // HTML is page text, so it goes through FromQString rather than FileName, which is kept for URLs
  // and paths.
  if (EditorStatus status = session_.InsertHtml(FromQString(html)); !status.ok)
    Refuse(ToQString(status.error));
}

QString EditorAutomation::vtiGetTopPageURL() { return FileText(session_.TopPageUrl()); }

// `other` is always answered false, and the second argument is ignored.
bool EditorAutomation::vtiQueryWebPageEx(const QString& url, const QString&, bool& other) {
  other = false;
  bool unsaved = false;
  if (EditorStatus status = session_.QueryUnsaved(FileName(url), unsaved); !status.ok)
    Refuse(ToQString(status.error));
  // After a refusal this is whatever `unsaved` holds: false unless the session set it before
  // failing.
  return unsaved;
}

ExplorerAutomation::ExplorerAutomation(EditorSession& session, QObject* parent)
    : ExplorerTarget(parent), session_(session) {}

void ExplorerAutomation::vtiEditWebPage(const QString& urlOrPath) {
  if (EditorStatus status = session_.Open(FileName(urlOrPath)); !status.ok)
    Refuse(ToQString(status.error));
}

void ExplorerAutomation::vtiGetDocToFile(const QString& url, const QString& path) {
  if (EditorStatus status = session_.CopySavedToFile(FileName(url), FileName(path)); !status.ok)
    Refuse(ToQString(status.error));
}

// Each adaptor gets its object as QObject parent, so Qt deletes the adaptor with the object;
// ExportAdaptors in Register then exports what the adaptors declare.
AutomationServer::AutomationServer(EditorSession& session)
    : editor_(std::make_unique<EditorAutomation>(session)),
      explorer_(std::make_unique<ExplorerAutomation>(session)) {
  // The adaptors belong to their objects and go with them.
  new EditorAdaptor(editor_.get());
  new ExplorerAdaptor(explorer_.get());
}

AutomationServer::~AutomationServer() { Unregister(); }

bool AutomationServer::Register(QDBusConnection connection, QString& why) {
  // Starting from a clean state lets a second Register drop the names and paths of the first
  // connection before taking new ones.
  Unregister();
  if (!connection.isConnected()) {
    why = QStringLiteral("The session bus cannot be reached: %1").arg(connection.lastError().message());
    return false;
  }
  // Stored before anything is registered, so every failure path below can call Unregister on this
  // connection.
  connection_ = std::make_unique<QDBusConnection>(connection);
  if (!connection.registerObject(QString::fromLatin1(kEditorObjectPath), editor_.get(),
                                 QDBusConnection::ExportAdaptors) ||
      !connection.registerObject(QString::fromLatin1(kExplorerObjectPath), explorer_.get(),
                                 QDBusConnection::ExportAdaptors)) {
    why = QStringLiteral("The automation objects cannot be registered.");
    Unregister();
    return false;
  }
  // The explorer name is requested only when the editor name was obtained. If another program
  // holds the editor name, both flags stay false and Unregister removes only the objects.
  editor_name_ = connection.registerService(QString::fromLatin1(kEditorBusName));
  explorer_name_ = editor_name_ && connection.registerService(QString::fromLatin1(kExplorerBusName));
  if (!explorer_name_) {
    why = QStringLiteral("Another editor owns the bus names %1 and %2.")
              .arg(QString::fromLatin1(kEditorBusName), QString::fromLatin1(kExplorerBusName));
    Unregister();
    return false;
  }
  return true;
}

void AutomationServer::Unregister() {
  if (!connection_) return;
  // Names are released before the objects, the reverse of the order Register takes them in.
  if (explorer_name_) connection_->unregisterService(QString::fromLatin1(kExplorerBusName));
  if (editor_name_) connection_->unregisterService(QString::fromLatin1(kEditorBusName));
  connection_->unregisterObject(QString::fromLatin1(kEditorObjectPath));
  connection_->unregisterObject(QString::fromLatin1(kExplorerObjectPath));
  // Cleared so that a later Unregister, such as the one in the destructor, releases no name this
  // server no longer holds.
  editor_name_ = explorer_name_ = false;
  connection_.reset();
}

}  // namespace quillcart::editor
