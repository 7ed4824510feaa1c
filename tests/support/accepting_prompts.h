#pragma once

// A prompter that answers every question Yes, confirms every message and
// chooses nothing, counting the messages; for tests and benchmarks where the
// prompts a piece of input raises are not what is measured. Installs itself
// for its lifetime.

#include "services/prompts.h"

namespace quillcart::testing {

class AcceptingPrompter final : public Prompter {
 public:
  AcceptingPrompter() : previous_(SetPrompts(this)) {}
  ~AcceptingPrompter() override { SetPrompts(previous_); }
  AcceptingPrompter(const AcceptingPrompter&) = delete;
  AcceptingPrompter& operator=(const AcceptingPrompter&) = delete;

  PromptAnswer Message(const MessageRequest& r) override {
    ++messages;
    return r.buttons == PromptButtons::kYesNo ? PromptAnswer::kYes : PromptAnswer::kOk;
  }
  std::string Input(const InputRequest& r) override { return r.default_text; }
  bool AskPassword(WindowHandle, std::string&) override { return false; }
  bool ChooseColor(WindowHandle, std::uint32_t&) override { return false; }
  bool ChooseFile(const FileRequest&, std::string&) override { return false; }
  bool OpenBrowser(const std::string&, std::string&) override { return true; }
  void SetBusy(bool) override {}
  void Beep() override {}

  int messages = 0;

 private:
  Prompter* previous_;
};

}  // namespace quillcart::testing
