/*
 * Implements the shared edge of the command line: a process-wide exit code that only rises,
 * conversion between the terminal's UTF-8 and the Windows-1252 the core works in, whole-file and
 * standard-stream input and output, and a Prompter that stands in for dialogs. A typical command
 * calls RequireAccount first, converts each argument with In, and reads its input with ReadInput.
 * It then does the core work and reports failures through Fail, FailUtf8 or FailStore. Those
 * record the worst exit code, which main later returns through ExitCode. CommandLinePrompter
 * objects nest: each one installs itself on construction and puts back the one before it on
 * destruction.
 */
#include "cli/cli_support.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "services/endpoints.h"
#include "services/file_replace.h"
#include "services/store.h"
#include "services/text_codec.h"

namespace quillcart::cli {
namespace {

// Starts at success and is only ever raised through SetExit, never reset.
int g_exit_code = kExitOk;

}  // namespace

int ExitCode() { return g_exit_code; }
// Keeps the worst code so far: Fail(2) followed by Fail(1) still exits with 2.
void SetExit(int code) { g_exit_code = std::max(g_exit_code, code); }

void FailUtf8(int code, const std::string& message) {
  std::fprintf(stderr, "quillcart: %s\n", message.c_str());
  SetExit(code);
}

// Takes Windows-1252 text, such as core problem strings, and converts it. Text that is already
// UTF-8, like raw arguments or paths, must go through FailUtf8 instead, or it would be converted
// twice.
void Fail(int code, const std::string& message) { FailUtf8(code, Cp1252ToUtf8(message)); }

std::string Out(const std::string& text) { return Cp1252ToUtf8(text); }

bool In(const std::string& arg, const std::string& what, std::string& out) {
  // A zero result means every character maps. Any other value is the position of the first
  // character that does not, and it is quoted in the refusal.
  const std::size_t bad = FirstUnmappableCharacter(arg);
  if (bad == 0) {
    out = Utf8ToCp1252(arg);
    return true;
  }
  // The argument is echoed as it was given, still UTF-8, which is why FailUtf8 is used here.
  FailUtf8(kExitRefused, "the " + what + " holds a character that Windows-1252 cannot hold (or is not UTF-8) at "
                             "character " + std::to_string(bad) + ": " + arg);
  return false;
}

bool ReadInput(const std::string& path, std::string& bytes) {
  // Files are kept as their raw bytes, taken to be Windows-1252 already. Only standard input,
  // which comes from the terminal, is converted from UTF-8.
  if (path != "-") return ReadBytes(path, bytes);
  std::string text;
  return ReadBytes(path, text) && In(text, "standard input", bytes);
}

bool ReadBytes(const std::string& path, std::string& bytes) {
  if (path == "-") {
    // Standard input is read to its end with no failure check, so an empty stream gives empty text
    // and true.
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream file(path, std::ios::binary);
  std::error_code ec;
  // The error_code overload keeps is_directory from throwing. A directory is refused explicitly
  // rather than being read as a file.
  if (!file || std::filesystem::is_directory(path, ec)) {
    FailUtf8(kExitFailed, "cannot read " + path);
    return false;
  }
  // A file of known size is read into place at once; a page of megabytes
  // would otherwise be copied through a growing stream buffer twice. What
  // is there beyond the size (a file still growing) is read on.
  bytes.clear();
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    file.read(bytes.data(), size);
    // Shrinks to what was actually read, in case the file got shorter after its size was taken.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
  }
  file.clear();
  std::ostringstream rest;
  // For a file that stopped growing this appends nothing.
  rest << file.rdbuf();
  bytes += rest.str();
  return true;
}

bool WriteOutput(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    const std::string text = Out(bytes);
    // Only standard output is converted to UTF-8. Success needs every byte written and the flush
    // to succeed.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  }
  // Zero means the file was replaced. Any other value is an error number passed to strerror for
  // the message.
  const int error = ReplaceFileBytes(path, bytes);
  if (error == 0) return true;
  FailUtf8(kExitFailed, "cannot write " + path + ": " + std::strerror(error));
  return false;
}

void FailStore(long status, const std::string& refused) {
  // Every case exits with kExitStoreFailed, which is 1. The two store-file cases go through
  // FailUtf8 because they include StorePath as it stands.
  switch (status) {
    case kStatusStoreBusy: Fail(kExitStoreFailed, "the store is in use by another program"); break;
    case kStatusDiskFull: Fail(kExitStoreFailed, "no space left on the disk"); break;
    case kStatusBadStore: FailUtf8(kExitStoreFailed, "the store file is damaged: " + StorePath()); break;
    case kStatusStoreCannotOpen: FailUtf8(kExitStoreFailed, "the store file cannot be opened: " + StorePath()); break;
    default: Fail(kExitStoreFailed, refused + " (status " + std::to_string(status) + ")"); break;
  }
}

// Installs this prompter and remembers the previous one, which the destructor restores. Prompters
// must therefore be destroyed in reverse order of creation.
CommandLinePrompter::CommandLinePrompter() : previous_(SetPrompts(this)) {}
CommandLinePrompter::~CommandLinePrompter() { SetPrompts(previous_); }

PromptAnswer CommandLinePrompter::Message(const MessageRequest& request) {
  // Questions are answered at once with Yes, or with Ok for Ok/Cancel, and are neither printed nor
  // recorded. Only plain messages reach the lines below.
  if (request.buttons == PromptButtons::kYesNo) return PromptAnswer::kYes;
  if (request.buttons == PromptButtons::kYesNoCancel) return PromptAnswer::kYes;
  if (request.buttons == PromptButtons::kOkCancel) return PromptAnswer::kOk;
  std::string line = request.caption + ": " + request.text;
  if (!quiet_) std::fprintf(stderr, "quillcart: %s\n", Cp1252ToUtf8(line).c_str());
  // Recorded even when quiet, so TakeMessages still sees messages that were never printed.
  messages_.push_back(line);
  return PromptAnswer::kOk;
}

bool CommandLinePrompter::AskPassword(WindowHandle, std::string& password) { return ReadPassword(password); }

// No browser is started; the URL goes to standard output for the user, and the call always reports
// success.
bool CommandLinePrompter::OpenBrowser(const std::string& url, std::string&) {
  std::printf("%s\n", Cp1252ToUtf8(url).c_str());
  return true;
}

std::vector<std::string> CommandLinePrompter::TakeMessages() {
  std::vector<std::string> taken;
  // The swap empties the list, so each message is handed out only once.
  taken.swap(messages_);
  return taken;
}

bool ReadSecretLine(const std::string& prompt, const std::string& what, std::string& secret) {
  std::string line;
  bool read = false;
  // The prompt goes to standard error so standard output stays clean. Echo is turned off with
  // TCSAFLUSH, which also discards anything typed before the prompt. The saved settings are
  // restored after the line is read.
  if (isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "%s: ", prompt.c_str());
    std::fflush(stderr);
    termios saved{};
    const bool have_terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (have_terminal) {
      termios quiet = saved;
      quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
      tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    read = static_cast<bool>(std::getline(std::cin, line));
    if (have_terminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so a newline is printed to end the prompt line.
    std::fprintf(stderr, "\n");
  } else {
    read = static_cast<bool>(std::getline(std::cin, line));
  }
  if (!read) {
    FailUtf8(kExitRefused, "no " + what + " was given: type it at the prompt, or give it as a line on standard input");
    return false;
  }
  // Drops the carriage return of a CRLF line from piped input.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The text itself is never repeated in a message.
  const std::size_t bad = FirstUnmappableCharacter(line);
  if (bad != 0) {
    FailUtf8(kExitRefused, "the " + what + " holds a character that Windows-1252 cannot hold (or is not UTF-8) at "
                           "character " + std::to_string(bad));
    return false;
  }
  secret = Utf8ToCp1252(line);
  return true;
}

bool ReadPassword(std::string& password) {
  return ReadSecretLine("ZOV Administrator Password", "administrator password", password);
}

bool RequireAccount(std::string& account) {
  // A missing value (kStatusNotFound) is not a store failure: it leaves the account empty, and the
  // check below then refuses with exit 1.
  const long status = ReadRegistryText(kMachineRoot, kProductKeyPath, "CurrentSerial", account);
  if (status != kStatusOk && status != kStatusNotFound) {
    FailStore(status, "the store cannot be read");
    return false;
  }
  if (account.empty()) {
    Fail(kExitFailed, "no merchant account is set; use: quillcart account set NUMBER NAME");
    return false;
  }
  // Runs only once an account exists, so a refused command writes nothing to the store.
  WriteEndpointDefaults();
  return true;
}

// Letters and digits are kept and lowercased, and any other byte, including non-ASCII, counts as a
// separator. A gap adds one "-" only between words, so "  Pay  Pal!" gives "pay-pal", and a
// caption with no letters or digits gives empty text.
std::string PlainWord(const std::string& caption) {
  std::string word;
  bool gap = false;
  for (char c : caption) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      if (gap && !word.empty()) word += '-';
      gap = false;
      word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else {
      gap = true;
    }
  }
  return word;
}

std::string NearestName(const std::string& typed, const std::vector<std::string>& candidates) {
  // Levenshtein distance kept in one row: after pass i, row[j] is the distance between the first i
  // characters of a and the first j of b. diagonal carries the previous pass's row[j-1].
  auto distance = [](const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        std::size_t up = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
        diagonal = up;
      }
    }
    return row[b.size()];
  };
  std::string best;
  // Starts one above the limit, so only a distance up to max(2, length/3) is accepted. "--prce" (6
  // characters, limit 2) matches "--price" at distance 1. Because the comparison is strict, the
  // first of several equally close candidates wins.
  std::size_t best_distance = std::max<std::size_t>(2, typed.size() / 3) + 1;
  for (const std::string& candidate : candidates) {
    std::size_t d = distance(typed, candidate);
    if (d < best_distance) {
      best_distance = d;
      best = candidate;
    }
  }
  return best;
}

}  // namespace quillcart::cli
