#pragma once

// What every command of the command-line tool shares: exit codes, messages,
// the terminal edge (UTF-8 there, Windows-1252 inside), files and standard
// streams, and the prompt layer answering for a user who is not asked.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "services/prompts.h"

namespace quillcart::cli {

// Exit codes: 0 success, 1 the work failed (the store, a file, the service,
// or no account), 2 the input was refused (also usage errors).
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitStoreFailed = kExitFailed;
constexpr int kExitRefused = 2;

// The exit code of the command that ran; SetExit keeps the worst so far.
int ExitCode();
void SetExit(int code);

// "quillcart: MESSAGE" on standard error (UTF-8), and the exit code.
void Fail(int code, const std::string& message);

// A message given as UTF-8 (arguments, the command's own words).
void FailUtf8(int code, const std::string& message);

// Windows-1252 to the terminal's UTF-8.
std::string Out(const std::string& text);

// An argument to Windows-1252. A text that is not UTF-8 or holds a
// character the code page lacks is refused (exit 2) with the character's
// position and `what` named.
bool In(const std::string& arg, const std::string& what, std::string& out);

// Reads a whole file as it is ("-": standard input). False after a message
// (exit 1) when it cannot be read.
bool ReadBytes(const std::string& path, std::string& bytes);

// Reads a page or button: a file as Windows-1252 bytes, standard input as
// the terminal's UTF-8, converted. False after a message.
bool ReadInput(const std::string& path, std::string& bytes);

// Every file the command line writes goes through here: a file as
// ReplaceFileBytes writes it (whole or not at all, a link written through,
// a FIFO or a device in place), "-" as standard output converted to UTF-8.
// False after a message (exit 1).
bool WriteOutput(const std::string& path, const std::string& bytes);

// Says what a store status that is not success means, with the exit code 1:
// a lock held by another program, a full disk and a damaged store file each
// in their own words; any other status as `refused` with its number.
void FailStore(long status, const std::string& refused);

// The prompt layer for the command line: messages go to standard error,
// questions are answered Yes (the user asked for the work by running the
// command), nothing else can be asked. Counts the messages shown.
class CommandLinePrompter final : public Prompter {
 public:
  CommandLinePrompter();
  ~CommandLinePrompter() override;
  CommandLinePrompter(const CommandLinePrompter&) = delete;
  CommandLinePrompter& operator=(const CommandLinePrompter&) = delete;

  PromptAnswer Message(const MessageRequest& request) override;
  std::string Input(const InputRequest& request) override { return request.default_text; }
  bool AskPassword(WindowHandle owner, std::string& password) override;
  bool ChooseColor(WindowHandle, std::uint32_t&) override { return false; }
  bool ChooseFile(const FileRequest&, std::string&) override { return false; }
  bool OpenBrowser(const std::string& url, std::string& failure) override;
  void SetBusy(bool) override {}
  void Beep() override {}

  // Messages (not questions) shown since the last call, as "Caption: text".
  std::vector<std::string> TakeMessages();
  // While quiet, messages are only collected.
  void SetQuiet(bool quiet) { quiet_ = quiet; }

 private:
  Prompter* previous_;
  std::vector<std::string> messages_;
  bool quiet_ = false;
};

// The administrator password: from the terminal without echo when standard
// input is a terminal, else the first line of standard input. False after a
// message (exit 2) when none could be read.
bool ReadPassword(std::string& password);

// A secret line read the same way, asked with `prompt` on the terminal;
// `what` names it in the messages.
bool ReadSecretLine(const std::string& prompt, const std::string& what, std::string& secret);

// The current merchant account, with the endpoint defaults written first as
// every command of the library does. False after a message (exit 1) when no
// account is set or the store cannot be read.
bool RequireAccount(std::string& account);

// A caption in plain words for the command line: lower case, every run of
// other characters one "-" ("Discover / Novus": "discover-novus").
std::string PlainWord(const std::string& caption);

// The name among `candidates` nearest to `typed` (edit distance at most a
// third of its length, at least 2), or the empty text.
std::string NearestName(const std::string& typed, const std::vector<std::string>& candidates);

}  // namespace quillcart::cli
