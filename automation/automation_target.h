#pragma once

// The objects behind the page editor's automation on the session bus. The
// adaptors generated from FrontPage.Editor.xml and FrontPage.Explorer.xml
// call these; the editor implements them. Replying with an error goes through
// QDBusContext (sendErrorReply) while a call is being served.
//
// Clients use the generated proxies FrontPageEditorInterface and
// FrontPageExplorerInterface (editor_proxy.h, explorer_proxy.h of
// zovautomation) with the names below. A component library that runs inside the editor's process must call
// through QDBusConnection::sessionBus(): Qt hands such a call to the
// editor's own objects directly, while a private connection would wait on
// the editor, which is busy running the component.

#include <QDBusContext>
#include <QObject>
#include <QString>

namespace quillcart {

inline constexpr const char* kEditorBusName = "FrontPage.Editor";
inline constexpr const char* kEditorObjectPath = "/FrontPage/Editor";
inline constexpr const char* kExplorerBusName = "FrontPage.Explorer";
inline constexpr const char* kExplorerObjectPath = "/FrontPage/Explorer";

// The D-Bus error name of a call the editor could not carry out; the message
// says why in words a user can read.
inline constexpr const char* kAutomationErrorName = "FrontPage.Error.Failed";

class EditorTarget : public QObject, protected QDBusContext {
  Q_OBJECT
 public:
  using QObject::QObject;

 public:
  virtual void vtiNewWebPage(const QString& url, const QString& webUrl, const QString& title) = 0;
  virtual void vtiInsertHTML(const QString& html) = 0;
  virtual QString vtiGetTopPageURL() = 0;
  virtual bool vtiQueryWebPageEx(const QString& url, const QString& unused, bool& other) = 0;

 protected:
  // Answers the call being served with kAutomationErrorName and `why`.
  void Refuse(const QString& why) { sendErrorReply(QString::fromLatin1(kAutomationErrorName), why); }
};

class ExplorerTarget : public QObject, protected QDBusContext {
  Q_OBJECT
 public:
  using QObject::QObject;

 public:
  virtual void vtiEditWebPage(const QString& urlOrPath) = 0;
  virtual void vtiGetDocToFile(const QString& url, const QString& path) = 0;

 protected:
  void Refuse(const QString& why) { sendErrorReply(QString::fromLatin1(kAutomationErrorName), why); }
};

}  // namespace quillcart
