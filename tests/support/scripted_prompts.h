#pragma once

// A prompter for tests: each prompt the code shows must match the next
// expectation queued (kind and a piece of its text) and gets that
// expectation's answer. Everything shown is recorded. A prompt with nothing
// queued fails the test and takes the safe answer instead of blocking; the
// destructor fails the test when expectations are left over.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "services/prompts.h"

namespace quillcart::testing {

enum class PromptKind { kMessage, kInput, kPassword, kColor, kFile, kBrowser };

struct ShownPrompt {
  PromptKind kind;
  std::string caption;  // message and input boxes; file chooser title
  std::string text;     // message text, input prompt, URL, file filter
  PromptButtons buttons = PromptButtons::kOk;
  PromptIcon icon = PromptIcon::kNone;
  WindowHandle owner = nullptr;
  std::string start;    // input default text, file chooser start folder, colour chooser start (decimal)
};

class ScriptedPrompter final : public Prompter {
 public:
  // Installs itself; the previous prompter comes back on destruction.
  ScriptedPrompter();
  ~ScriptedPrompter() override;

  // Queue the next expected prompt. `contains` must occur in the prompt's
  // text (empty matches anything).
  ScriptedPrompter& ExpectMessage(const std::string& contains, PromptAnswer answer = PromptAnswer::kOk);
  ScriptedPrompter& ExpectInput(const std::string& contains, const std::string& typed);
  ScriptedPrompter& ExpectInputCancelled(const std::string& contains);
  ScriptedPrompter& ExpectPassword(bool confirmed, const std::string& password = "");
  ScriptedPrompter& ExpectColor(bool chosen, std::uint32_t color = 0);
  ScriptedPrompter& ExpectFile(bool chosen, const std::string& path = "");
  ScriptedPrompter& ExpectBrowser(const std::string& contains);
  // The browser cannot be opened: the opener reports `failure`.
  ScriptedPrompter& ExpectBrowserFailure(const std::string& contains, const std::string& failure);

  const std::vector<ShownPrompt>& shown() const { return shown_; }
  int beeps() const { return beeps_; }
  bool busy() const { return busy_depth_ > 0; }
  int busy_count() const { return busy_count_; }
  bool done() const { return queue_.empty(); }

  PromptAnswer Message(const MessageRequest& request) override;
  std::string Input(const InputRequest& request) override;
  bool AskPassword(WindowHandle owner, std::string& password) override;
  bool ChooseColor(WindowHandle owner, std::uint32_t& color) override;
  bool ChooseFile(const FileRequest& request, std::string& path) override;
  bool OpenBrowser(const std::string& url, std::string& failure) override;
  void SetBusy(bool busy) override;
  void Beep() override { ++beeps_; }

 private:
  struct Expectation {
    PromptKind kind;
    std::string contains;
    PromptAnswer answer = PromptAnswer::kOk;
    bool accepted = true;
    std::string text;
    std::uint32_t color = 0;
  };
  // Takes the next expectation; false (and a test failure) when it does not
  // fit the prompt.
  bool Next(const ShownPrompt& prompt, Expectation& out);

  std::deque<Expectation> queue_;
  std::vector<ShownPrompt> shown_;
  Prompter* previous_ = nullptr;
  int beeps_ = 0;
  int busy_depth_ = 0;
  int busy_count_ = 0;
};

}  // namespace quillcart::testing
