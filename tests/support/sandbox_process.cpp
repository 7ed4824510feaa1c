/*
 * Launches the sandbox program in a child process, optionally behind a launcher command. It learns
 * the sandbox's port from the first line the child writes to standard output. End is the one path
 * that stops the child: it sends a signal, polls waitpid until a deadline, and falls back to
 * SIGKILL. It then clears pid_, so later calls, including the destructor's Stop, do nothing.
 */
#include "tests/support/sandbox_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "quillcart_test_paths.h"

namespace quillcart::testing {

SandboxProcess::SandboxProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher) {
  std::string program = std::string(QUILLCART_BINARY_DIR) + "/bin/quillcart-sandbox";
  std::vector<std::string> argv_text = launcher;
  // With a launcher, argv starts with the launcher's words and the program path follows them as an
  // argument. Example: {"/usr/bin/prlimit", "--nofile=64"} runs prlimit with the program after its
  // options.
  argv_text.insert(argv_text.end(), {program, "--port", "0"});
  // execv does not search PATH, so the first word, launcher or program, must be a path.
  program = argv_text.front();
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);

  int out[2];
  // O_CLOEXEC closes both pipe ends at exec. dup2 makes a copy without that flag, so only standard
  // output keeps the write end in the program.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  // In the child, a failed execv exits with 127 without running any of the parent's cleanup.
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (pid_ < 0) {
    ::close(out[0]);
    return;
  }
  // With the parent's write end closed, read returns 0 when the child exits without printing,
  // which ends the wait early.
  std::string line;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[64];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  // atoi reads the leading digits of the first line, so "8123\n" gives 8123. On a timeout port_
  // stays 0, but pid_ stays set, so the destructor still ends the child.
  if (line.find('\n') != std::string::npos) port_ = std::atoi(line.c_str());
}

SandboxProcess::~SandboxProcess() { Stop(); }

std::string SandboxProcess::Route() const { return ":80:127.0.0.1:" + std::to_string(port_); }

bool SandboxProcess::End(int signal, int wait_ms, int& status) {
  if (pid_ <= 0) return false;
  ::kill(pid_, signal);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  pid_t done = 0;
  // Polling with WNOHANG every 5 ms lets the wait stop at the deadline instead of blocking.
  while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After SIGKILL, the blocking waitpid reaps the child, and status then records the kill.
  if (done == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  return done > 0;
}

bool SandboxProcess::Signal(int signal, int wait_ms) {
  int status = 0;
  return End(signal, wait_ms, status);
}

bool SandboxProcess::Stop() {
  int status = 0;
  // Clean means a normal exit with status 0. Death by any signal, SIGTERM included, gives false.
  return End(SIGTERM, 5000, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quillcart::testing
