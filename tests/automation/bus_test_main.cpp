// The main of the tests that need a session bus (run under dbus-run-session):
// one QApplication on the offscreen platform.

#include <QApplication>
#include <QDBusConnection>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QLocale::setDefault(QLocale::c());
  QApplication app(argc, argv);
  if (!QDBusConnection::sessionBus().isConnected()) {
    std::fprintf(stderr, "automation_tests: no session bus; run under dbus-run-session\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
