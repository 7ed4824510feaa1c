#pragma once

// The one layer through which every modal interaction passes: message
// boxes, questions, input boxes, the password prompt, colour and picture
// choosers, opening a browser, the busy cursor and the beep. The library
// installs the Qt implementation when it brings up its GUI; tests install a
// scripted one that answers and records. Texts are Windows-1252.

#include <cstdint>
#include <functional>
#include <string>

#include "services/library_state.h"

namespace quillcart {

enum class PromptIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class PromptButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class PromptAnswer { kOk, kCancel, kYes, kNo };

struct MessageRequest {
  std::string caption;
  std::string text;
  PromptButtons buttons = PromptButtons::kOk;
  PromptIcon icon = PromptIcon::kNone;
  WindowHandle owner = nullptr;  // null: no owner window
};

struct InputRequest {
  std::string caption;
  std::string prompt;
  std::string default_text;
  WindowHandle owner = nullptr;
};

struct FileRequest {
  std::string title;
  // Filter in the "Description|*.a;*.b|Other|*.c" form.
  std::string filter;
  std::string start_folder;
  bool save = false;
  WindowHandle owner = nullptr;
  // The start folder and the chosen path as the file system's own bytes (a
  // file the program reads or writes itself) rather than texts of the
  // product, so a name outside Windows-1252 survives.
  bool file_system_path = false;
};

class Prompter {
 public:
  virtual ~Prompter() = default;

  // A message box; returns the button pressed (kCancel when it was closed).
  virtual PromptAnswer Message(const MessageRequest& request) = 0;

  // An input box: returns the typed text on OK, the default text on Cancel.
  virtual std::string Input(const InputRequest& request) = 0;

  // The administrator password prompt: true when confirmed with OK, with
  // the typed password in `password`.
  virtual bool AskPassword(WindowHandle owner, std::string& password) = 0;

  // The colour chooser, started at `color` (0x00BBGGRR); true when a colour
  // was chosen into `color`.
  virtual bool ChooseColor(WindowHandle owner, std::uint32_t& color) = 0;

  // The file chooser; true when a file was chosen into `path`.
  virtual bool ChooseFile(const FileRequest& request, std::string& path) = 0;

  // Hands the address to the desktop's browser: true when the opener took
  // it, false with what failed in `failure` (one line of words). Shows
  // nothing itself: OpenInBrowser tells the merchant.
  virtual bool OpenBrowser(const std::string& url, std::string& failure) = 0;

  // The busy (hourglass) cursor on and off.
  virtual void SetBusy(bool busy) = 0;

  // The system beep of a refused key.
  virtual void Beep() = 0;

  // Runs `work` (a post to the service, say) under the busy cursor and
  // returns when it is done. The Qt side runs it on a worker thread and
  // keeps the windows painted meanwhile, with `status` as a progress line
  // over `owner`; user input stays blocked, so the caller's flow is as
  // synchronous as before. `work` must not touch widgets or prompts.
  virtual void RunBusy(WindowHandle owner, const std::string& status, const std::function<void()>& work);
};

// The prompter in force. Never null: before any is installed it is a
// headless one that writes messages to standard error, answers questions
// with No/Cancel and opens addresses with the desktop's opener.
Prompter& Prompts();

// Installs `prompter` (null restores the headless one) and returns the one
// that was in force. The caller keeps ownership.
Prompter* SetPrompts(Prompter* prompter);

// True while the headless prompter is the one in force.
bool HeadlessPromptsInForce();

// Shorthands for the common message box: OK button, owned by
// MessageOwnerWindow.
void ShowMessage(const std::string& caption, const std::string& text,
                 PromptIcon icon = PromptIcon::kNone);
bool AskYesNo(const std::string& caption, const std::string& text,
              PromptIcon icon = PromptIcon::kQuestion);

// The hourglass for the life of the object.
class BusyCursor {
 public:
  BusyCursor() { Prompts().SetBusy(true); }
  ~BusyCursor() { Prompts().SetBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// How long the opener is watched for a failure. An opener still running
// then has handed the address to a browser that stays in the foreground.
inline constexpr int kOpenerWatchMs = 5000;

// Starts the desktop's opener (xdg-open) with the address as its one
// argument, never through a shell, in a session of its own, and watches it
// for at most `watch_ms` milliseconds. True when it ended with status 0 or
// is still running then. False when it could not be started or ended with
// another status; `failure`, when given, then says so in words, with the
// last line the opener (or the browser it started) wrote to its error
// output, such as a browser refusing to run as root.
bool LaunchDesktopOpener(const std::string& url, std::string* failure = nullptr, int watch_ms = kOpenerWatchMs);

// The message box text for an address the browser could not be given: what
// failed, then the address to open by hand.
std::string BrowserFailureText(const std::string& url, const std::string& failure);

}  // namespace quillcart
