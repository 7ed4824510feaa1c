// uninstallzov5: removes what setup installed (its files and its store
// values) after asking; --unattended removes without asking.

#include <cstdio>
#include <cstring>
#include <string>

#include "installer/setup_steps.h"
#include "services/prompts.h"
#include "services/ui/command_frame.h"

namespace {

constexpr const char* kProgram = "uninstallzov5";

// Removed items go to standard output, while left-alone and failed items go to standard error. The
// exit status is 1 only when some removal failed, so items left alone, or nothing installed at
// all, still give 0.
int Uninstall() {
  using namespace quillcart::setup;
  UninstallReport report = RemoveInstallation();
  for (const std::string& item : report.removed) std::printf("removed: %s\n", item.c_str());
  for (const std::string& item : report.left_alone)
    std::fprintf(stderr, "%s: left alone (not installed by setup): %s\n", kProgram, item.c_str());
  if (report.nothing_installed) std::printf("Quillcart Version 5.0 is not installed; nothing removed\n");
  for (const std::string& item : report.failed)
    std::fprintf(stderr, "%s: could not remove: %s\n", kProgram, item.c_str());
  return report.failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool unattended = false;
  // Any argument other than --unattended prints the usage and returns 2 before anything is
  // removed.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--unattended") == 0) {
      unattended = true;
    } else {
      std::fprintf(stderr, "usage: %s [--unattended]\n", kProgram);
      return 2;
    }
  }
  if (!unattended) {
    // The question needs a display; without one the line of EnsureGui says why.
    if (!quillcart::EnsureGui(kProgram)) {
      std::fprintf(stderr, "%s: nothing removed (--unattended removes without asking)\n", kProgram);
      return 1;
    }
    // A No answer returns 3. This keeps a refusal apart from 1, which covers both no display and a
    // failed removal.
    if (!quillcart::AskYesNo("Uninstall Quillcart", "Remove Quillcart Version 5.0 for FrontPage from this machine?")) {
      std::fprintf(stderr, "%s: nothing removed\n", kProgram);
      return 3;
    }
  }
  return Uninstall();
}
