#pragma once

// The prompt layer's Qt side: message boxes, input boxes, the password
// prompt, colour and file choosers, the browser, the busy cursor and the
// beep, as real widgets. EnsureGui installs it when it brings up the GUI.

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "services/prompts.h"

class QWidget;

namespace quillcart {

class QtPrompter final : public Prompter {
 public:
  PromptAnswer Message(const MessageRequest& request) override;
  std::string Input(const InputRequest& request) override;
  bool AskPassword(WindowHandle owner, std::string& password) override;
  bool ChooseColor(WindowHandle owner, std::uint32_t& color) override;
  bool ChooseFile(const FileRequest& request, std::string& path) override;
  bool OpenBrowser(const std::string& url, std::string& failure) override;
  void SetBusy(bool busy) override;
  void Beep() override;
  void RunBusy(WindowHandle owner, const std::string& status, const std::function<void()>& work) override;
};

// The one Qt prompter of the process.
QtPrompter& QtPrompts();

// Runs the password prompt over `owner` (may be null): true when confirmed,
// with the typed password in `password`.
using PasswordAsker = std::function<bool(QWidget* owner, std::string& password)>;

// Replaces the password prompt the Qt prompter shows; an empty function
// restores TPasswordForm.
void SetPasswordAsker(PasswordAsker asker);

// "Desc|*.a;*.b|Other|*.c" as Qt's "Desc (*.a *.b);;Other (*.c)". A
// description without patterns gets "*".
QString QtFileFilter(const std::string& filter);

// Colours as the store keeps them (0x00BBGGRR) and back.
QColor ColorFromRef(std::uint32_t color);
std::uint32_t ColorRefFrom(const QColor& color);

}  // namespace quillcart
