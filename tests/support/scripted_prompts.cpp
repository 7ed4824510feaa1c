/*
 * Stands in for the installed prompter with a queue of expectations. Each prompt method packs its
 * request into a ShownPrompt, and Next records it and checks it against the front expectation. The
 * method then returns that expectation's answer. When nothing is queued or the kind or text does
 * not fit, the test fails and the method returns a fixed fallback. The destructor restores the
 * earlier prompter and reports any unused expectations and a busy cursor left on.
 */
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace quillcart::testing {
namespace {

// These names appear only in failure messages. The final return covers values outside the enum.
const char* KindName(PromptKind kind) {
  switch (kind) {
    case PromptKind::kMessage: return "message box";
    case PromptKind::kInput: return "input box";
    case PromptKind::kPassword: return "password prompt";
    case PromptKind::kColor: return "colour chooser";
    case PromptKind::kFile: return "file chooser";
    case PromptKind::kBrowser: return "browser";
  }
  return "prompt";
}

}  // namespace

// SetPrompts returns the prompter it replaces, which is kept so the destructor can restore it.
ScriptedPrompter::ScriptedPrompter() { previous_ = SetPrompts(this); }

ScriptedPrompter::~ScriptedPrompter() {
  SetPrompts(previous_);
  // Each leftover expectation becomes its own failure, in queue order.
  for (const Expectation& e : queue_)
    ADD_FAILURE() << "expected a " << KindName(e.kind) << " containing \"" << e.contains << "\" that was never shown";
  // Depth returns to 0 only when every SetBusy(true) was matched by a SetBusy(false).
  EXPECT_EQ(busy_depth_, 0) << "the busy cursor was left on";
}

ScriptedPrompter& ScriptedPrompter::ExpectMessage(const std::string& contains, PromptAnswer answer) {
  queue_.push_back({PromptKind::kMessage, contains, answer});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::ExpectInput(const std::string& contains, const std::string& typed) {
  // The braces fill the Expectation fields in order: kind, contains, answer, accepted, text,
  // color.
  queue_.push_back({PromptKind::kInput, contains, PromptAnswer::kOk, true, typed});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::ExpectInputCancelled(const std::string& contains) {
  // With accepted false, Input returns the request's default text.
  queue_.push_back({PromptKind::kInput, contains, PromptAnswer::kCancel, false});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::ExpectPassword(bool confirmed, const std::string& password) {
  // An empty contains is found at position 0 of any text, so password, colour and file
  // expectations match on kind alone.
  queue_.push_back({PromptKind::kPassword, "", PromptAnswer::kOk, confirmed, password});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::ExpectColor(bool chosen, std::uint32_t color) {
  queue_.push_back({PromptKind::kColor, "", PromptAnswer::kOk, chosen, "", color});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::ExpectFile(bool chosen, const std::string& path) {
  queue_.push_back({PromptKind::kFile, "", PromptAnswer::kOk, chosen, path});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::ExpectBrowser(const std::string& contains) {
  // accepted stays true, so OpenBrowser reports success.
  queue_.push_back({PromptKind::kBrowser, contains});
  return *this;
}
ScriptedPrompter& ScriptedPrompter::ExpectBrowserFailure(const std::string& contains, const std::string& failure) {
  queue_.push_back({PromptKind::kBrowser, contains, PromptAnswer::kOk, false, failure});
  return *this;
}

bool ScriptedPrompter::Next(const ShownPrompt& prompt, Expectation& out) {
  // Recording before the checks puts unexpected and mismatched prompts in shown() as well.
  shown_.push_back(prompt);
  if (queue_.empty()) {
    ADD_FAILURE() << "unexpected " << KindName(prompt.kind) << ": \"" << prompt.caption << "\" \"" << prompt.text
                  << "\"";
    return false;
  }
  // A mismatched expectation is still consumed, so the following prompt is checked against the
  // expectation after it.
  out = queue_.front();
  queue_.pop_front();
  // Only the text is searched for contains, never the caption.
  if (out.kind != prompt.kind || prompt.text.find(out.contains) == std::string::npos) {
    ADD_FAILURE() << "expected a " << KindName(out.kind) << " containing \"" << out.contains << "\", got a "
                  << KindName(prompt.kind) << ": \"" << prompt.caption << "\" \"" << prompt.text << "\"";
    return false;
  }
  return true;
}

PromptAnswer ScriptedPrompter::Message(const MessageRequest& request) {
  Expectation e;
  // The fallback depends on the buttons: kOk gives kOk, kYesNo gives kNo, and any other set gives
  // kCancel.
  if (!Next({PromptKind::kMessage, request.caption, request.text, request.buttons, request.icon, request.owner}, e))
    return request.buttons == PromptButtons::kOk ? PromptAnswer::kOk
           : request.buttons == PromptButtons::kYesNo ? PromptAnswer::kNo
                                                      : PromptAnswer::kCancel;
  // The queued answer is returned as it is, without a check against the request's buttons.
  return e.answer;
}

std::string ScriptedPrompter::Input(const InputRequest& request) {
  Expectation e;
  ShownPrompt shown{PromptKind::kInput, request.caption, request.prompt};
  shown.owner = request.owner;
  shown.start = request.default_text;
  // A failed match and a cancelled expectation both return the default text.
  if (!Next(shown, e) || !e.accepted) return request.default_text;
  return e.text;
}

bool ScriptedPrompter::AskPassword(WindowHandle owner, std::string& password) {
  Expectation e;
  ShownPrompt shown{PromptKind::kPassword};
  shown.owner = owner;
  if (!Next(shown, e) || !e.accepted) return false;
  password = e.text;
  return true;
}

bool ScriptedPrompter::ChooseColor(WindowHandle owner, std::uint32_t& color) {
  Expectation e;
  ShownPrompt shown{PromptKind::kColor};
  shown.owner = owner;
  // The starting colour is recorded in decimal, so 0xFF0000 is shown as "16711680".
  shown.start = std::to_string(color);
  if (!Next(shown, e) || !e.accepted) return false;
  color = e.color;
  return true;
}

bool ScriptedPrompter::ChooseFile(const FileRequest& request, std::string& path) {
  Expectation e;
  ShownPrompt shown{PromptKind::kFile, request.title, request.filter};
  shown.owner = request.owner;
  shown.start = request.start_folder;
  if (!Next(shown, e) || !e.accepted) return false;
  path = e.text;
  return true;
}

bool ScriptedPrompter::OpenBrowser(const std::string& url, std::string& failure) {
  Expectation e;
  // An unexpected or mismatched browser request reports success and leaves failure untouched.
  if (!Next({PromptKind::kBrowser, "", url}, e)) return true;
  if (e.accepted) return true;
  failure = e.text;
  return false;
}

// busy_depth_ tracks nesting, and busy_count_ counts every time the cursor was turned on. An
// unmatched SetBusy(false) drives the depth below zero, which the destructor's check reports.
void ScriptedPrompter::SetBusy(bool busy) {
  if (busy) {
    ++busy_depth_;
    ++busy_count_;
  } else {
    --busy_depth_;
  }
}

}  // namespace quillcart::testing
