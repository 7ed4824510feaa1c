// setup: installs Quillcart into the editor host. With --unattended it runs
// the installing window's steps without windows, answering the removal of an
// earlier version with --remove-earlier (else No).

#include <cstdio>
#include <cstring>
#include <string>

#include "installer/setup_steps.h"
#include "installer/ui/setup_windows.h"

namespace {

// Exit status 0 when installed, 3 when the removal of an earlier version is declined, and 1 on
// failure with the error text printed. Folders and files left alone during removal are printed
// first.
int RunUnattended(bool remove_earlier) {
  using namespace quillcart::setup;
  InstallCallbacks callbacks;
  // The removal question is answered by the flag alone, so without --remove-earlier an earlier
  // version stops the run with status 3.
  callbacks.confirm_removal = [remove_earlier] { return remove_earlier; };
  InstallResult result = RunInstallation(DefaultFolders(), callbacks);
  for (const std::string& path : result.left_alone) std::fprintf(stderr, "setup: left alone: %s\n", path.c_str());
  switch (result.outcome) {
    case InstallOutcome::kInstalled:
      return 0;
    case InstallOutcome::kDeclined:
      std::fprintf(stderr, "setup: %s\nsetup: nothing installed (--remove-earlier answers Yes)\n",
                   RemovalQuestion().c_str());
      return 3;
    case InstallOutcome::kFailed:
      break;
  }
  std::fprintf(stderr, "setup: %s\n", InstallationErrorMessage(result.error).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool unattended = false;
  bool remove_earlier = false;
  // The flags may come in any order or repeat; any other argument prints the usage and exits with
  // 2.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--unattended") == 0) {
      unattended = true;
    } else if (std::strcmp(argv[i], "--remove-earlier") == 0) {
      remove_earlier = true;
    } else {
      std::fprintf(stderr, "usage: setup [--unattended [--remove-earlier]]\n");
      return 2;
    }
  }
  if (unattended) return RunUnattended(remove_earlier);
  return quillcart::setup::RunSetupWindows(argc, argv);
}
