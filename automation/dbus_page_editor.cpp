/*
 * Carries each PageEditor operation to the editor's automation objects on the session bus through
 * the generated proxies. Each method builds a fresh proxy, checks the bus connection (Reachable),
 * makes one call and blocks in Answered until the reply or the timeout, turning a failure into a
 * sentence through Describe. Texts go from Windows-1252 to UTF-8 (Wide, Narrow), while paths and
 * URLs use QFile's local encoding (FilePath, FileBytes).
 */
#include "automation/dbus_page_editor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusPendingReply>
#include <QFile>

#include "editor_proxy.h"
#include "explorer_proxy.h"
#include "services/text_codec.h"

namespace quillcart {
namespace {

// These must match the names the editor serves, kEditorBusName and the others in
// automation_target.h.
constexpr char kEditorService[] = "FrontPage.Editor";
constexpr char kEditorPath[] = "/FrontPage/Editor";
constexpr char kExplorerService[] = "FrontPage.Explorer";
constexpr char kExplorerPath[] = "/FrontPage/Explorer";
// Long enough for an editor that is started on demand.
constexpr int kCallTimeoutMs = 20000;

// Converts product text from Windows-1252 into the UTF-8 the bus carries, as for the HTML of
// InsertIntoPage.
QString Wide(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

std::string Narrow(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

// File paths and page URLs are the file system's own bytes, not texts of
// the product: a page in a folder named outside Windows-1252 stays reachable.
QString FilePath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string FileBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

// Failures to reach the editor or to get an answer in time become fixed sentences; any other
// error, such as the editor's own refusal, is named with the method and the editor's message, or
// with the error name when the message is empty.
std::string Describe(const QDBusError& failure, const char* method) {
  switch (failure.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
      return "The page editor cannot be reached: is quillcart-editor running?";
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
      return "The page editor did not answer in time.";
    default:
      return std::string("The page editor could not carry out ") + method + ": " +
             Narrow(failure.message().isEmpty() ? failure.name() : failure.message());
  }
}

template <typename Proxy>
bool Reachable(Proxy& proxy, std::string& error) {
  // Only the bus connection is checked here; a bus without the editor's name shows up later as
  // ServiceUnknown in Describe.
  if (proxy.connection().isConnected()) return true;
  error = "The page editor cannot be reached: there is no session bus.";
  return false;
}

template <typename Reply>
bool Answered(Reply& reply, const char* method, std::string& error) {
  // Blocks the calling thread until the reply arrives or the proxy's timeout ends the call with an
  // error.
  reply.waitForFinished();
  if (!reply.isError()) return true;
  error = Describe(reply.error(), method);
  return false;
}

class Editor : public FrontPageEditorInterface {
 public:
  Editor() : FrontPageEditorInterface(kEditorService, kEditorPath, QDBusConnection::sessionBus()) {
    setTimeout(kCallTimeoutMs);
  }
};

class Explorer : public FrontPageExplorerInterface {
 public:
  Explorer() : FrontPageExplorerInterface(kExplorerService, kExplorerPath, QDBusConnection::sessionBus()) {
    setTimeout(kCallTimeoutMs);
  }
};

}  // namespace

bool DbusPageEditor::NewEditorPage(std::string& error) {
  Editor editor;
  if (!Reachable(editor, error)) return false;
  auto reply = editor.vtiNewWebPage(QString(), QString(), QString());
  return Answered(reply, "vtiNewWebPage", error);
}

bool DbusPageEditor::InsertIntoPage(const std::string& html, std::string& error) {
  Editor editor;
  if (!Reachable(editor, error)) return false;
  auto reply = editor.vtiInsertHTML(Wide(html));
  return Answered(reply, "vtiInsertHTML", error);
}

bool DbusPageEditor::CurrentPageUrl(std::string& url, std::string& error) {
  Editor editor;
  if (!Reachable(editor, error)) return false;
  QDBusPendingReply<QString> reply = editor.vtiGetTopPageURL();
  if (!Answered(reply, "vtiGetTopPageURL", error)) return false;
  // The URL comes back as file-system bytes, not Windows-1252, matching how FilePath sends URLs to
  // the editor.
  url = FileBytes(reply.value());
  return true;
}

bool DbusPageEditor::PageHasUnsavedChanges(const std::string& url) {
  Editor editor;
  std::string ignored;
  // The reason is dropped because this operation has no error out-parameter, so an unreachable
  // editor reads as no unsaved changes.
  if (!Reachable(editor, ignored)) return false;
  QDBusPendingReply<bool, bool> reply = editor.vtiQueryWebPageEx(FilePath(url), QString());
  if (!Answered(reply, "vtiQueryWebPageEx", ignored)) return false;
  // Argument 0 is the method's return value; argument 1, the editor's out-parameter, is not used.
  return reply.argumentAt<0>();
}

bool DbusPageEditor::OpenInEditor(const std::string& path, std::string& error) {
  Explorer explorer;
  if (!Reachable(explorer, error)) return false;
  auto reply = explorer.vtiEditWebPage(FilePath(path));
  return Answered(reply, "vtiEditWebPage", error);
}

bool DbusPageEditor::CopyPageToFile(const std::string& url, const std::string& path, std::string& error) {
  Explorer explorer;
  if (!Reachable(explorer, error)) return false;
  auto reply = explorer.vtiGetDocToFile(FilePath(url), FilePath(path));
  return Answered(reply, "vtiGetDocToFile", error);
}

}  // namespace quillcart
