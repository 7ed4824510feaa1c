#pragma once

// What several fuzz targets share: a store of their own, in a temporary
// folder removed when the process ends, and a prompt layer that answers
// every question at once without showing anything.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "services/prompts.h"

namespace quillcart::fuzz {

class SilentPrompter final : public Prompter {
 public:
  PromptAnswer Message(const MessageRequest&) override { return PromptAnswer::kOk; }
  std::string Input(const InputRequest& r) override { return r.default_text; }
  bool AskPassword(WindowHandle, std::string&) override { return false; }
  bool ChooseColor(WindowHandle, std::uint32_t&) override { return false; }
  bool ChooseFile(const FileRequest&, std::string&) override { return false; }
  void OpenBrowser(const std::string&) override {}
  void SetBusy(bool) override {}
  void Beep() override {}
};

// Makes a temporary folder for this process, removed at exit; returns its
// path with a trailing "/", or the empty text when none could be made.
inline std::string TemporaryFolder() {
  // Never destroyed: the exit handler below still needs it.
  static const std::string* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillcart-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return new std::string();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TemporaryFolder(), ignored);
    });
    return new std::string(pattern + "/");
  }();
  return *folder;
}

// Points the store at a fresh file in the temporary folder and quiets the
// prompt layer.
inline void UseTemporaryStore() {
  static SilentPrompter silent;
  setenv("QUILLCART_STORE", (TemporaryFolder() + "store.db").c_str(), 1);
  SetPrompts(&silent);
}

}  // namespace quillcart::fuzz
