// A stand-in for the page editor's automation on the session bus, for the
// client tests: it serves FrontPage.Editor and FrontPage.Explorer, appends
// one line per call to the log file named by its first argument, and answers
// from its state: the top page's URL (second argument) and whether that page
// has unsaved changes (third argument, "1" for yes). A page URL it does not
// know is refused with a D-Bus error, as the editor does.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

QString g_log;
QString g_url;
bool g_unsaved = false;

void Log(const QString& line) {
  QFile file(g_log);
  if (file.open(QIODevice::Append)) QTextStream(&file) << line << '\n';
}

class Editor : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "FrontPage.Editor")

 public slots:
  void vtiNewWebPage(const QString& url, const QString& web, const QString& title) {
    Log("new [" + url + "][" + web + "][" + title + "]");
  }
  void vtiInsertHTML(const QString& html) { Log("insert " + html); }
  QString vtiGetTopPageURL() {
    Log("url");
    return g_url;
  }
  bool vtiQueryWebPageEx(const QString& url, const QString& unused, bool& other) {
    Log("query " + url + " [" + unused + "]");
    other = true;
    if (url != g_url) sendErrorReply(QDBusError::InvalidArgs, "no such page: " + url);
    return g_unsaved;
  }
};

class Explorer : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "FrontPage.Explorer")

 public slots:
  void vtiEditWebPage(const QString& path) { Log("open " + path); }
  void vtiGetDocToFile(const QString& url, const QString& path) {
    Log("copy " + url + " " + path);
    if (url != g_url) {
      sendErrorReply(QDBusError::InvalidArgs, "no such page: " + url);
      return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
      sendErrorReply(QDBusError::Failed, "cannot write " + path);
      return;
    }
    file.write("<html>saved \xc3\xa9</html>\r\n");
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: fake_editor_server LOG URL UNSAVED\n");
    return 2;
  }
  g_log = QString::fromLocal8Bit(argv[1]);
  g_url = QString::fromUtf8(argv[2]);
  g_unsaved = QByteArray(argv[3]) == "1";
  Editor editor;
  Explorer explorer;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject("/FrontPage/Editor", &editor, QDBusConnection::ExportAllSlots) ||
      !bus.registerObject("/FrontPage/Explorer", &explorer, QDBusConnection::ExportAllSlots) ||
      !bus.registerService("FrontPage.Explorer") || !bus.registerService("FrontPage.Editor")) {
    std::fprintf(stderr, "fake_editor_server: cannot serve on the session bus\n");
    return 1;
  }
  return app.exec();
}

#include "fake_editor_server.moc"
