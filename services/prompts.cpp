/*
 * Provides the fallback prompter used while no GUI prompter is installed, the switch between
 * prompters, message shorthands, and a launcher that runs xdg-open under a forked watcher process.
 * The watcher learns of an exec failure through a close-on-exec pipe that carries errno, then
 * sends the parent one fixed-size OpenerReport through a second pipe. The parent then reads the
 * tail of an unnamed temporary file that collected the opener's error output to put words to a
 * failure.
 */
#include "services/prompts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "services/text_codec.h"

namespace quillcart {
namespace {

// Without a GUI nothing can be asked: messages go to standard error and
// every question takes its safe answer.
class HeadlessPrompter final : public Prompter {
 public:
  // kOk only when OK is the sole button, kNo for yes/no, and kCancel for both button sets that
  // have Cancel.
  PromptAnswer Message(const MessageRequest& request) override {
    std::fprintf(stderr, "%s: %s\n", Cp1252ToUtf8(request.caption).c_str(),
                 Cp1252ToUtf8(request.text).c_str());
    switch (request.buttons) {
      case PromptButtons::kOk: return PromptAnswer::kOk;
      case PromptButtons::kYesNo: return PromptAnswer::kNo;
      default: return PromptAnswer::kCancel;
    }
  }
  // Same as pressing Cancel on an input box: the default text comes back.
  std::string Input(const InputRequest& request) override { return request.default_text; }
  bool AskPassword(WindowHandle, std::string&) override { return false; }
  bool ChooseColor(WindowHandle, std::uint32_t&) override { return false; }
  bool ChooseFile(const FileRequest&, std::string&) override { return false; }
  // The one action still carried out without a GUI.
  bool OpenBrowser(const std::string& url, std::string& failure) override {
    return LaunchDesktopOpener(url, &failure);
  }
  void SetBusy(bool) override {}
  void Beep() override {}
};

// g_current is never null: SetPrompts turns a null back into this object.
HeadlessPrompter g_headless;
Prompter* g_current = &g_headless;

}  // namespace

// The default runs work on the calling thread, bracketed by SetBusy(true) and SetBusy(false).
void Prompter::RunBusy(WindowHandle, const std::string&, const std::function<void()>& work) {
  SetBusy(true);
  work();
  SetBusy(false);
}

Prompter& Prompts() { return *g_current; }

// Returns the previous prompter so a caller, such as a test, can reinstall it afterwards.
Prompter* SetPrompts(Prompter* prompter) {
  Prompter* previous = g_current;
  g_current = prompter ? prompter : &g_headless;
  return previous;
}

bool HeadlessPromptsInForce() { return g_current == &g_headless; }

void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) {
  // The owner is read at each call, so it follows SetMessageOwnerWindow.
  Prompts().Message({caption, text, PromptButtons::kOk, icon, MessageOwnerWindow()});
}

bool AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) {
  // Only kYes counts as yes; closing the box counts as no.
  return Prompts().Message({caption, text, PromptButtons::kYesNo, icon, MessageOwnerWindow()}) ==
         PromptAnswer::kYes;
}

namespace {

// What the watcher of the opener hands back.
enum class OpenerState : int { kEnded, kStillRunning, kNotStarted };
// Sent whole through the report pipe between two processes of this same program, and read back
// byte for byte.
struct OpenerReport {
  OpenerState state = OpenerState::kNotStarted;
  int value = 0;  // the exit status when ended, errno when not started
};

// Only this much of the end of the error output is read when looking for its last line.
constexpr std::size_t kErrorTailBytes = 4096;

// Loops over short writes and retries on EINTR; a zero-length or failing write gives false.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// As WriteAll, for reading; end of file before size bytes gives false.
bool ReadAll(int fd, void* data, std::size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The last line with words in the error output, without the bracketed
// prefix of the browser's log lines ("[pid:tid:time:ERROR:file:line] ").
std::string LastErrorLine(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0) return {};
  // Starts at most kErrorTailBytes before the end, so a long log still yields its last line.
  const off_t from = info.st_size > static_cast<off_t>(kErrorTailBytes)
                         ? info.st_size - static_cast<off_t>(kErrorTailBytes)
                         : 0;
  std::string tail(static_cast<std::size_t>(info.st_size - from), '\0');
  const ssize_t n = ::pread(fd, tail.data(), tail.size(), from);
  tail.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  // Trailing blank lines and spaces are skipped so the last line with words is picked; output of
  // only whitespace gives empty.
  std::size_t end = tail.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return {};
  std::size_t start = tail.find_last_of('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  std::string line = tail.substr(start, end + 1 - start);
  if (!line.empty() && line.front() == '[') {
    const std::size_t close = line.find("] ");
    if (close != std::string::npos) line.erase(0, close + 2);
  }
  for (char& c : line) {
    // Control characters, tabs among them, become spaces so the failure stays on one line.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return Utf8ToCp1252(line);
}

// xdg-open's own exit statuses, in words.
std::string OpenerStatusText(int status) {
  switch (status) {
    case 1: return "the opener did not understand the address (xdg-open status 1)";
    case 2: return "the file to open does not exist (xdg-open status 2)";
    case 3: return "no browser or other program was found to open it (xdg-open status 3)";
    case 4: return "the browser did not start (xdg-open status 4)";
    default: return "the opener ended with status " + std::to_string(status);
  }
}

}  // namespace

bool LaunchDesktopOpener(const std::string& url, std::string* failure, int watch_ms) {
  // The address is Windows-1252 inside the program and UTF-8 for xdg-open; argv is built before
  // forking, so the children only use what already exists.
  std::string arg = Cp1252ToUtf8(url);
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  auto fail = [failure](const std::string& why) {
    if (failure) *failure = why;
    return false;
  };
  int report_pipe[2];
  if (::pipe2(report_pipe, O_CLOEXEC) != 0) {
    return fail(std::string("the opener xdg-open could not be started (") + std::strerror(errno) + ")");
  }
  // The error output goes to a file without a name: a browser that outlives
  // the watch may go on writing to it without a reader.
  int errors = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Without an unnamed file in /tmp the output is thrown away, and a failure then carries no line
  // from the opener.
  if (errors < 0) errors = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // May be -1; the opener then keeps the host's standard input and output.
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  // The watcher, in a session of its own, starts the opener and tells how it
  // went; the opener is its child, so it never becomes a zombie of the host.
  // Only calls that are safe after a fork in a threaded program run there.
  const pid_t watcher = ::fork();
  if (watcher == 0) {
    ::setsid();
    OpenerReport report;
    int start_pipe[2];
    // If the start pipe cannot be made, the report goes out as kNotStarted with that errno.
    if (::pipe2(start_pipe, O_CLOEXEC) != 0) {
      report.value = errno;
      WriteAll(report_pipe[1], &report, sizeof report);
      _exit(0);
    }
    const pid_t opener = ::fork();
    if (opener == 0) {
      if (null_fd >= 0) {
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(null_fd, STDOUT_FILENO);
      }
      if (errors >= 0) ::dup2(errors, STDERR_FILENO);
      ::execvp(program, argv);
      // Reached only when execvp failed: its errno goes to the watcher and 127 ends the child.
      const int error = errno;
      WriteAll(start_pipe[1], &error, sizeof error);
      _exit(127);
    }
    ::close(start_pipe[1]);
    if (opener < 0) {
      report.value = errno;
    } else if (int error = 0; ReadAll(start_pipe[0], &error, sizeof error)) {
      report.value = error;
      ::waitpid(opener, nullptr, 0);
    } else {
      report.state = OpenerState::kStillRunning;
      // Polls every 20 ms until the opener ends or watch_ms passes; with the default 5000 that is
      // about 250 polls.
      for (int waited = 0;; waited += 20) {
        int status = 0;
        if (::waitpid(opener, &status, WNOHANG) == opener) {
          report.state = OpenerState::kEnded;
          // A death by signal becomes 128 plus the signal number, so SIGKILL gives 137.
          report.value = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          break;
        }
        if (waited >= watch_ms) break;
        const timespec step{0, 20 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
      }
    }
    WriteAll(report_pipe[1], &report, sizeof report);
    _exit(0);
  }
  ::close(report_pipe[1]);
  // The parent closes its copy; the watcher and opener hold their own.
  if (null_fd >= 0) ::close(null_fd);
  OpenerReport report;
  // kNotStarted with fork's errno when no watcher was made, or EPIPE when the watcher ends without
  // a full report.
  report.value = watcher < 0 ? errno : EPIPE;
  if (watcher > 0 && !ReadAll(report_pipe[0], &report, sizeof report)) report = {OpenerState::kNotStarted, EPIPE};
  ::close(report_pipe[0]);
  // Reaps the watcher, which exits right after sending its report.
  if (watcher > 0) ::waitpid(watcher, nullptr, 0);
  // Read after the watcher has ended, so the file holds everything the opener wrote up to then.
  const std::string said = LastErrorLine(errors);
  if (errors >= 0) ::close(errors);

  switch (report.state) {
    // A still running opener counts as success: it has handed the address on.
    case OpenerState::kStillRunning: return true;
    case OpenerState::kEnded:
      if (report.value == 0) return true;
      // Status 3 with a last line gives "no browser or other program was found to open it
      // (xdg-open status 3): " followed by that line.
      return fail(OpenerStatusText(report.value) + (said.empty() ? "" : ": " + said));
    case OpenerState::kNotStarted: break;
  }
  return fail(std::string("the opener xdg-open could not be started (") + std::strerror(report.value) + ")");
}

std::string BrowserFailureText(const std::string& url, const std::string& failure) {
  // A full stop is added only when failure does not already end in one; an empty failure still
  // gets one.
  const bool ends_sentence = !failure.empty() && failure.back() == '.';
  return "The browser could not be opened: " + failure + (ends_sentence ? "" : ".") +
         "\n\nOpen this address in a browser by hand:\n" + url;
}

}  // namespace quillcart
