#include "services/prompts.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>

#include "services/text_codec.h"

namespace quillcart {
namespace {

// Without a GUI nothing can be asked: messages go to standard error and
// every question takes its safe answer.
class HeadlessPrompter final : public Prompter {
 public:
  PromptAnswer Message(const MessageRequest& request) override {
    std::fprintf(stderr, "%s: %s\n", Cp1252ToUtf8(request.caption).c_str(),
                 Cp1252ToUtf8(request.text).c_str());
    switch (request.buttons) {
      case PromptButtons::kOk: return PromptAnswer::kOk;
      case PromptButtons::kYesNo: return PromptAnswer::kNo;
      default: return PromptAnswer::kCancel;
    }
  }
  std::string Input(const InputRequest& request) override { return request.default_text; }
  bool AskPassword(WindowHandle, std::string&) override { return false; }
  bool ChooseColor(WindowHandle, std::uint32_t&) override { return false; }
  bool ChooseFile(const FileRequest&, std::string&) override { return false; }
  void OpenBrowser(const std::string& url) override { LaunchDesktopOpener(url); }
  void SetBusy(bool) override {}
  void Beep() override {}
};

HeadlessPrompter g_headless;
Prompter* g_current = &g_headless;

}  // namespace

void Prompter::RunBusy(WindowHandle, const std::string&, const std::function<void()>& work) {
  SetBusy(true);
  work();
  SetBusy(false);
}

Prompter& Prompts() { return *g_current; }

Prompter* SetPrompts(Prompter* prompter) {
  Prompter* previous = g_current;
  g_current = prompter ? prompter : &g_headless;
  return previous;
}

bool HeadlessPromptsInForce() { return g_current == &g_headless; }

void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) {
  Prompts().Message({caption, text, PromptButtons::kOk, icon, MessageOwnerWindow()});
}

bool AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) {
  return Prompts().Message({caption, text, PromptButtons::kYesNo, icon, MessageOwnerWindow()}) ==
         PromptAnswer::kYes;
}

void LaunchDesktopOpener(const std::string& url) {
  std::string arg = Cp1252ToUtf8(url);
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  // The opener may stay with the browser it starts; a grandchild of its own
  // session keeps it from ever blocking or becoming a zombie of the host.
  pid_t child = fork();
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      int null_fd = open("/dev/null", O_RDWR);
      if (null_fd >= 0) {
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
      }
      execvp(program, argv);
      _exit(127);
    }
    _exit(0);
  }
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
}

}  // namespace quillcart
