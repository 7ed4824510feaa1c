// `audit --attack PAGE...`: the tamper self-test. Every purchase button of
// the pages is posted to a local sandbox of the service as written and then
// changed as a forger would change it; the shop must refuse each move or
// sell at the button's own amount.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/store.h"
#include "settings/security_settings.h"
#include "storefront/button_survey.h"
#include "storefront/field_protection.h"
#include "storefront/tamper_moves.h"

// Passed to posix_spawn so that the sandbox inherits this process's environment.
extern char** environ;

namespace quillcart::cli {
namespace {

// The shop is asked through the client's route, so the product's own
// address stays in every post.
constexpr const char* kSandboxHost = "http://127.0.0.1";
constexpr int kSelfTestTimeoutSeconds = 10;

// A sandbox of the service started for the self-test and ended (by its
// process id) when the object goes.
class OwnSandbox {
 public:
  OwnSandbox() = default;
  // Only a started child has a positive pid; SIGTERM ends it and waitpid reaps it.
  ~OwnSandbox() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // A copy would signal and wait on the same process twice.
  OwnSandbox(const OwnSandbox&) = delete;
  OwnSandbox& operator=(const OwnSandbox&) = delete;

  // Starts the sandbox beside this program with the account, password and
  // key; the port it listens on, or 0 after a message.
  int Start(const std::string& account, const std::string& password, const std::string& key) {
    std::error_code ec;
    // The sandbox program is expected as quillcart-sandbox in the folder of this executable, found
    // through /proc/self/exe.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string program = (self.parent_path() / "quillcart-sandbox").string();
    int out[2];
    // O_CLOEXEC keeps the pipe from leaking into the child; the write end is still duplicated onto
    // its standard output, and the copy that dup2 makes does not carry the flag.
    if (ec || ::access(program.c_str(), X_OK) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      FailUtf8(kExitFailed, "cannot start the local sandbox of the service: " + program);
      return 0;
    }
    // Port 0 lets the sandbox choose its port, which it then prints.
    std::vector<std::string> args = {program, "--port", "0", "--merchant", account, "--password", password};
    // The key is passed only when one is stored.
    if (!key.empty()) args.insert(args.end(), {"--key", key});
    std::vector<char*> argv;
    // The argv pointers point into args, which must outlive the spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Its log of requests is not the self-test's report.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
      // Reset so that the destructor signals nothing.
      pid_ = -1;
      ::close(out[0]);
      FailUtf8(kExitFailed, "cannot start the local sandbox of the service: " + program);
      return 0;
    }
    // It prints its port first.
    std::string line;
    pollfd ready{out[0], POLLIN, 0};
    // Reading stops at the first newline, at end of file or an error, or after 5 seconds with
    // nothing to read.
    while (line.find('\n') == std::string::npos && ::poll(&ready, 1, 5000) > 0) {
      char buffer[64];
      const ssize_t got = ::read(out[0], buffer, sizeof buffer);
      if (got <= 0) break;
      line.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    // atoi takes the leading digits, e.g. "8123\n" gives 8123; an empty or non-numeric line gives
    // 0, reported as a failure, and the child is still ended by the destructor.
    const int port = std::atoi(line.c_str());
    if (port <= 0) FailUtf8(kExitFailed, "the local sandbox of the service did not start");
    return port;
  }

 private:
  pid_t pid_ = -1;
};

// A password for the sandbox's administration that no one else knows.
std::string FreshPassword() {
  std::string password;
  // Each character is the low four bits of one byte, so the password has 16 hex digits; rand()
  // stands in when /dev/urandom cannot be opened.
  FILE* random = std::fopen("/dev/urandom", "rb");
  for (int i = 0; i < 16; ++i) {
    const int byte = random ? std::fgetc(random) : std::rand();
    password += "0123456789abcdef"[byte & 15];
  }
  if (random) std::fclose(random);
  return password;
}

std::string Body(const PostedFields& fields) {
  std::string body;
  // Each pair is written as name=value&, both parts through UrlEncode, the same layout as the
  // request bodies of the checkout transfer.
  for (const auto& [name, value] : fields) body += UrlEncode(name) + "=" + UrlEncode(value) + "&";
  return body;
}

std::string Label(const SurveyedButton& button) {
  std::string sku, description;
  // The first sku and the first description win, e.g. "A1" and "Mug" give "A1 (Mug)"; without a
  // description the sku alone.
  for (const auto& [name, value] : button.fields) {
    if (name == "sku" && sku.empty()) sku = value;
    if (name == "description" && description.empty()) description = value;
  }
  return description.empty() ? sku : sku + " (" + description + ")";
}

// One purchase button of a page: written is its survey with the empty key, plain its survey with
// the stored private key.
struct PagePlan {
  std::string path;
  SurveyedButton written;
  SurveyedButton plain;
};

}  // namespace

void RunTamperSelfTest(const std::vector<std::string>& files, int sandbox_port) {
  std::string account;
  if (!RequireAccount(account)) return;
  const std::string key = StoredPrivateKey();
  const SecurityMode mode = SecurityModeFromLevel(ReadAccountValue(kSecurityValueName));
  const std::string order = ReadProductValue(kOrderEndpointName), retrieve = ReadProductValue(kRetrieveEndpointName);

  std::vector<PagePlan> buttons;
  for (const std::string& file : files) {
    std::string page;
    if (!ReadInput(file, page)) return;
    // Both surveys of the same page are paired by index, as far as the shorter list goes, and only
    // purchase forms are kept.
    const std::vector<SurveyedButton> written = SurveyStoreButtons(page, "", account, order, retrieve);
    const std::vector<SurveyedButton> plain = SurveyStoreButtons(page, key, account, order, retrieve);
    for (std::size_t i = 0; i < written.size() && i < plain.size(); ++i)
      if (written[i].kind == StoreFormKind::kPurchase) buttons.push_back({file, written[i], plain[i]});
  }

  OwnSandbox own;
  // A port of 0 asks for a sandbox of its own; any other port is used as given, without an upload
  // of the security mode.
  if (sandbox_port == 0) {
    const std::string password = FreshPassword();
    sandbox_port = own.Start(account, password, key);
    if (sandbox_port == 0) return;
    // Port-80 connections go to the sandbox's port, so the posts to kSandboxHost reach it.
    SetConnectRoute(":80:127.0.0.1:" + std::to_string(sandbox_port));
    std::string answer;
    long status = 0;
    // The sandbox gets the store's security mode and key, so that it checks the posts under the
    // same settings as the store.
    const bool posted = HttpPost(std::string(kSandboxHost) + "/a/admin.dll",
                                 SecurityUploadBody(account, password, mode, key, ""), answer,
                                 kSelfTestTimeoutSeconds, 1, &status);
    if (!posted || IsErrorStatus(status)) {
      FailUtf8(kExitFailed, "the local sandbox did not take the store's security mode: " + Out(RefusalText(answer)));
      return;
    }
  } else {
    SetConnectRoute(":80:127.0.0.1:" + std::to_string(sandbox_port));
  }
  std::fprintf(stderr, "quillcart: the tamper self-test against the local sandbox on port %d, security mode %s\n",
               sandbox_port, SecurityModeText(mode));

  int moves = 0, wrong = 0;
  for (std::size_t b = 0; b < buttons.size(); ++b) {
    const PagePlan& button = buttons[b];
    // The next button in the list, wrapping round (with 3 buttons, b = 2 takes buttons[0]), is
    // handed to PlanTamperMoves; with a single button there is none.
    const SurveyedButton* other = buttons.size() > 1 ? &buttons[(b + 1) % buttons.size()].written : nullptr;
    const TamperPlan plan = PlanTamperMoves(button.written, button.plain, other);
    const std::string where = button.path + ":" + std::to_string(button.written.line) + "\t" + Out(Label(button.plain));
    for (const TamperPost& post : plan.posts) {
      std::string result;
      if (!post.skipped.empty()) {
        result = "not tried: " + post.skipped;
      } else {
        std::string answer;
        long status = 0;
        // Each post without a cookie fills a cart of its own.
        const bool posted = HttpPost(std::string(kSandboxHost) + "/o/order.dll", Body(post.fields), answer,
                                     kSelfTestTimeoutSeconds, 1, &status);
        // A subtotal is read only from an answer that arrived without an error status; no subtotal
        // counts as a refusal.
        const std::optional<std::int64_t> total = posted && !IsErrorStatus(status) ? CartSubTotalCents(answer)
                                                                                    : std::nullopt;
        if (!posted) {
          result = "no answer from the sandbox";
          SetExit(kExitFailed);
        } else if (!total) {
          result = "refused: " + Out(RefusalText(answer));
        } else {
          result = "accepted at " + CentsText(*total);
          // A wrong amount is shown for every post, but counted only for moves, not for the "as
          // written" post.
          if (!plan.expected_cents || *total != *plan.expected_cents) {
            result += plan.expected_cents ? ", not " + CentsText(*plan.expected_cents) + ": WRONG AMOUNT"
                                          : ": WRONG AMOUNT (the button's own amount cannot be read here)";
            if (post.move != "as written") ++wrong;
          }
        }
        // Skipped posts and the "as written" post are not counted as moves.
        if (post.move != "as written") ++moves;
      }
      std::printf("%s\t%s\t%s\n", where.c_str(), post.move.c_str(), result.c_str());
    }
  }
  std::printf("%zu purchase buttons, %d moves, %d accepted at a wrong amount\n", buttons.size(), moves, wrong);
  // Any move accepted at a wrong amount fails the run; a post with no answer already set the
  // failing exit.
  if (wrong > 0) SetExit(kExitFailed);
}

}  // namespace quillcart::cli
