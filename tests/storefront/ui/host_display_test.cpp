// A host program without Qt calls every export while the display named in
// its environment cannot be used. Qt would end such a host (or wait for
// ever); the library must instead return false or 0 with one line on
// standard error per export that needed the display, and let the host go on.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quillcart_test_paths.h"
#include "services/command_steps.h"
#include "tests/support/temp_store.h"

extern char** environ;

namespace quillcart {
namespace {

// An X server stand-in on the abstract socket of display `number`, where
// xcb looks first.
class FakeXServer {
 public:
  enum class Behaviour {
    kClose,         // accepts and closes at once
    kSilent,        // accepts and never answers
    kRefuseClient,  // answers the connection setup with "Failed", as a server whose cookie does not match
  };

  FakeXServer(int number, Behaviour behaviour) : behaviour_(behaviour) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    listening_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(listener_, 8) == 0;
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeXServer() {
    stop_ = true;
    thread_.join();
    for (int fd : held_) close(fd);
    close(listener_);
  }
  bool listening() const { return listening_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      if (behaviour_ == Behaviour::kSilent) {
        held_.push_back(client);
        continue;
      }
      if (behaviour_ == Behaviour::kRefuseClient) Refuse(client);
      close(client);
    }
  }

  static void Refuse(int client) {
    // The setup request: byte order, pad, versions, then the lengths of the
    // authorisation name and data, each padded to four bytes.
    unsigned char head[12] = {};
    if (recv(client, head, sizeof head, MSG_WAITALL) != static_cast<ssize_t>(sizeof head)) return;
    auto number = [&](int at) {
      return head[0] == 'l' ? head[at] | head[at + 1] << 8 : head[at] << 8 | head[at + 1];
    };
    std::size_t rest = (number(6) + 3) / 4 * 4 + (number(8) + 3) / 4 * 4;
    std::vector<unsigned char> auth(rest);
    if (rest) recv(client, auth.data(), rest, MSG_WAITALL);
    const std::string reason = "No protocol specified";
    std::size_t padded = (reason.size() + 3) / 4 * 4;
    std::vector<unsigned char> reply(8 + padded, 0);
    reply[0] = 0;  // Failed
    reply[1] = static_cast<unsigned char>(reason.size());
    auto put = [&](int at, unsigned value) {
      if (head[0] == 'l') {
        reply[at] = value & 0xFF;
        reply[at + 1] = value >> 8;
      } else {
        reply[at] = value >> 8;
        reply[at + 1] = value & 0xFF;
      }
    };
    put(2, 11);
    put(4, 0);
    put(6, static_cast<unsigned>(padded / 4));
    std::memcpy(reply.data() + 8, reason.data(), reason.size());
    send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  Behaviour behaviour_;
  int listener_ = -1;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::vector<int> held_;
  std::thread thread_;
};

struct BadDisplayCase {
  const char* name;
  std::vector<std::string> environment;  // "NAME=value"; "DISPLAY=:fake" names the fake server
  bool fake_server = false;
  FakeXServer::Behaviour behaviour = FakeXServer::Behaviour::kClose;
};

void PrintTo(const BadDisplayCase& c, std::ostream* os) { *os << c.name; }

struct HostRun {
  bool finished = false;  // exited normally, not killed by the watchdog
  int status = -1;
  std::vector<std::string> out;
  std::vector<std::string> err;
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the plain host with the display variables of `extra` only, browsers
// opened by a stand-in; a host still running after a minute is killed.
HostRun RunHost(const std::string& folder, const std::vector<std::string>& extra) {
  std::string bin = folder + "/bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 0\n";
  chmod((bin + "/xdg-open").c_str(), 0755);

  std::vector<std::string> texts;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" || name == "XDG_SESSION_TYPE" ||
        name == "XAUTHORITY" || name == "PATH")
      continue;
    texts.push_back(entry);
  }
  const char* path = std::getenv("PATH");
  texts.push_back("PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"));
  texts.push_back("XAUTHORITY=" + folder + "/no-xauthority");
  texts.insert(texts.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& t : texts) envp.push_back(t.data());
  envp.push_back(nullptr);

  std::string program = std::string(QUILLCART_BINARY_DIR) + "/bin/plain_host";
  std::string out_path = folder + "/out.txt", err_path = folder + "/err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  HostRun run;
  int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.finished = WIFEXITED(status);
  run.status = run.finished ? WEXITSTATUS(status) : -1;
  run.out = Lines(out_path);
  run.err = Lines(err_path);
  return run;
}

// The exports that may need the display once the tutorial offer (itself a
// dialog) is answered, and those that surely do: the settings and checkout
// exports end before their dialog while they have none.
const std::set<std::string> kDialogExports = {"ShowAbout",    "ShowPurchase",    "ShowGetOrder",
                                              "ShowViewShop", "ShowShipping",    "ShowColors",
                                              "ShowSecurity", "GetCheckoutForm", "SetCheckoutForm",
                                              "CreateCheckoutForm", "ConvertHTML"};
const std::set<std::string> kSurelyDialogExports = {"ShowAbout", "ShowPurchase", "ShowGetOrder", "ShowViewShop",
                                                    "ConvertHTML"};
// These run the command start, and so the offer, but show no dialog after.
const std::set<std::string> kCommandExports = {"ShowAccount", "ShowOrders", "ShowAdmin"};

class BadDisplayTest : public testing::StoreTest,
                       public ::testing::WithParamInterface<std::tuple<BadDisplayCase, bool>> {};

TEST_P(BadDisplayTest, EveryExportReturnsAndTellsWhy) {
  const auto& [c, tutorial_done] = GetParam();
  UseAccount("1234");
  if (tutorial_done) MarkTutorialDone();
  // A display number of this test process alone: ctest runs cases side by side.
  const int kFakeDisplay = 1000 + getpid() % 30000;
  std::vector<std::string> environment;
  for (std::string entry : c.environment) {
    if (entry == "DISPLAY=:fake") entry = "DISPLAY=:" + std::to_string(kFakeDisplay);
    environment.push_back(entry);
  }
  std::unique_ptr<FakeXServer> server;
  if (c.fake_server) {
    server = std::make_unique<FakeXServer>(kFakeDisplay, c.behaviour);
    ASSERT_TRUE(server->listening()) << "display :" << kFakeDisplay << " is taken";
  }

  HostRun run = RunHost(store_.folder(), environment);
  ASSERT_TRUE(run.finished) << "the host was ended or hung";
  EXPECT_EQ(run.status, 0);
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), "done");

  // Every export that may need the display returns false or 0; each that
  // did says so in one line, naming itself and the reason.
  std::set<std::string> may_need, must_tell;
  for (const std::string& line : run.out) {
    std::string name = line.substr(0, line.find(' '));
    std::string result = line.substr(line.find(' ') + 1);
    bool offer = !tutorial_done && (kDialogExports.count(name) || kCommandExports.count(name));
    if (!offer && !kDialogExports.count(name)) continue;
    EXPECT_TRUE(result == "false" || result == "0" || result == "unchanged") << line;
    may_need.insert(name);
    if (offer || kSurelyDialogExports.count(name)) must_tell.insert(name);
  }
  std::set<std::string> told;
  for (const std::string& line : run.err) {
    std::string name = line.rfind("zovcust: ", 0) == 0 ? line.substr(9, line.find(' ', 9) - 9) : "";
    EXPECT_TRUE(may_need.count(name)) << "an unexpected line: " << line;
    EXPECT_TRUE(told.insert(name).second) << "told twice: " << line;
    std::string head = "zovcust: " + name + " needs a display: ";
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
    EXPECT_GT(line.size(), head.size()) << "the line says why: " << line;
  }
  for (const std::string& name : must_tell) EXPECT_TRUE(told.count(name)) << name << " said nothing";
}

using Behaviour = FakeXServer::Behaviour;

INSTANTIATE_TEST_SUITE_P(
    Displays, BadDisplayTest,
    ::testing::Combine(
        ::testing::Values(BadDisplayCase{"RemoteNobodyServes", {"DISPLAY=localhost:99"}},
                          BadDisplayCase{"ServerRefusesTheClient", {"DISPLAY=:fake"}, true, Behaviour::kRefuseClient},
                          BadDisplayCase{"NumberNotANumber", {"DISPLAY=:abc"}},
                          BadDisplayCase{"Blank", {"DISPLAY= "}},
                          BadDisplayCase{"SocketPath", {"DISPLAY=/tmp/.X11-unix/X0"}},
                          BadDisplayCase{"AcceptsThenCloses", {"DISPLAY=:fake"}, true, Behaviour::kClose},
                          BadDisplayCase{"AcceptsNeverAnswers", {"DISPLAY=:fake"}, true, Behaviour::kSilent},
                          BadDisplayCase{"WaylandAlone", {"WAYLAND_DISPLAY=wayland-0"}},
                          BadDisplayCase{"XcbWithoutDisplay", {"QT_QPA_PLATFORM=xcb"}},
                          BadDisplayCase{"NoSuchPlatform", {"QT_QPA_PLATFORM=nosuchplatform", "DISPLAY=:abc"}}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "TutorialDone" : "TutorialPending");
    });

}  // namespace
}  // namespace quillcart
