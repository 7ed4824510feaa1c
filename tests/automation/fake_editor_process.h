#pragma once

// The stand-in editor (fake_editor_server) as a process on the session bus
// for one test: started on demand, stopped (and its names gone) at the end.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quillcart_test_paths.h"

namespace quillcart::testing {

class FakeEditorProcess {
 public:
  explicit FakeEditorProcess(const std::string& log) : log_(log) {}
  ~FakeEditorProcess() {
    if (server_.state() != QProcess::NotRunning) {
      server_.kill();
      server_.waitForFinished();
    }
    WaitForName(false);
  }

  // Serves `url` (UTF-8, as the editor reports it) as the page at the top.
  bool Start(const std::string& url, bool unsaved = false) {
    server_.start(QString(QUILLCART_BINARY_DIR) + "/bin/fake_editor_server",
                  {QString::fromStdString(log_), QString::fromStdString(url), unsaved ? "1" : "0"});
    return server_.waitForStarted() && WaitForName(true);
  }

  // The calls the editor received, one line each.
  std::vector<std::string> Calls() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  static bool WaitForName(bool present) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      if (bus && bus->isServiceRegistered("FrontPage.Editor").value() == present) return true;
      QThread::msleep(20);
    }
    return false;
  }

  std::string log_;
  QProcess server_;
};

}  // namespace quillcart::testing
