// `security show|set|upload`: the security mode and private key without the
// dialog, with its checks, its store writes and its upload.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "services/encodings.h"
#include "services/http_client.h"
#include "services/prompts.h"
#include "services/store.h"
#include "settings/admin_password.h"
#include "settings/security_settings.h"

namespace quillcart::cli {
namespace {

// The modes in the dialog's order, in plain words.
const std::vector<std::string> kModeWords = {"standard", "url-checking", "encryption", "forced-encryption"};

// Indexes by the enum's value, relying on SecurityMode values 0 to 3 following the order of
// kModeWords.
std::string ModeWord(SecurityMode mode) { return kModeWords[static_cast<std::size_t>(mode)]; }

// An unknown word falls back to kStandard; the IsMember check on --mode keeps other words out on
// the command line.
SecurityMode ModeFromWord(const std::string& word) {
  for (std::size_t i = 0; i < kModeWords.size(); ++i)
    if (kModeWords[i] == word) return static_cast<SecurityMode>(i);
  return SecurityMode::kStandard;
}

// The mode held in the local account values, not the service's.
SecurityMode StoredMode() { return SecurityModeFromLevel(ReadAccountValue(kSecurityValueName)); }

// What the store holds of the private key, without showing it.
enum class StoredKeyState { kNone, kHeld, kOtherComputer };

// Reads the key and its check value together; a missing check value is passed as empty. It returns
// kNone for no key or an empty key, and kOtherComputer when the check does not hold. Otherwise it
// decodes the key into `key`, which is non-empty only for kHeld.
StoredKeyState StoredKey(std::string& key) {
  const std::vector<std::string> stored = ReadAccountValues({kEncryptionKeyValueName, kEncryptionKeyCheckValueName});
  key.clear();
  if (stored.empty() || stored[0].empty()) return StoredKeyState::kNone;
  if (!StoredKeyCheckHolds(stored[0], stored.size() > 1 ? stored[1] : "")) return StoredKeyState::kOtherComputer;
  key = DecodeStoredKey(stored[0]);
  // A key that decodes to an empty string counts as none.
  return key.empty() ? StoredKeyState::kNone : StoredKeyState::kHeld;
}

const char* KeyStateText(StoredKeyState state) {
  switch (state) {
    case StoredKeyState::kNone: return "none";
    case StoredKeyState::kHeld: return "held";
    case StoredKeyState::kOtherComputer: return "held, but stored on another computer: run quillcart security upload";
  }
  // Reached only for an enum value outside the three listed.
  return "none";
}

// One struct is shared by show, set and upload, and each uses its own fields. `url_root_given`
// records whether --url-root appeared at all, which an empty `url_root` alone cannot tell.
struct SecurityArgs {
  bool service = false;
  std::string mode;
  bool new_key = false;
  std::string url_root;
  bool url_root_given = false;
};

// The service's record, with the password asked first; false after a
// message.
bool FetchRecord(SecurityRecord& record) {
  // The password is asked before anything is fetched. A declined password exits as refused, and a
  // failed fetch exits as failed after showing the service's message.
  if (!AskAdminPassword(nullptr)) {
    SetExit(kExitRefused);
    return false;
  }
  SecurityRefusal refusal;
  if (FetchSecurityRecord(nullptr, record, &refusal)) return true;
  ShowMessage("Warning", refusal.message);
  SetExit(kExitFailed);
  return false;
}

// Without --service, it prints the locally stored mode and key state and asks no password. With
// --service, it fetches and prints the service's record instead.
void ShowSecurity(const SecurityArgs& args) {
  std::string account;
  if (!RequireAccount(account)) return;
  if (!args.service) {
    std::string key;
    std::printf("mode\t%s\nprivate-key\t%s\n", ModeWord(StoredMode()).c_str(), KeyStateText(StoredKey(key)));
    return;
  }
  CommandLinePrompter prompts;
  SecurityRecord record;
  if (!FetchRecord(record)) return;
  // The key counts as held when the service no longer allows key entry. The key itself is never
  // printed.
  std::printf("mode\t%s\nurl-root\t%s\nprivate-key\t%s\n", ModeWord(SecurityModeFromLevel(record.level)).c_str(),
              Out(record.urlpath).c_str(), record.key_entry_allowed ? "none" : "held");
}

// A new private key and its confirmation, as the dialog's two key fields.
bool ReadNewKey(std::string& key, std::string& confirmation) {
  // Both lines are read before the length check. Whether the key and its confirmation agree is
  // left to CheckSecurityChoice.
  if (!ReadSecretLine("Private Key", "private key", key) ||
      !ReadSecretLine("Confirm Private Key", "private key confirmation", confirmation))
    return false;
  // Only the key's length is limited here, counted in bytes of the string read.
  if (key.size() > static_cast<std::size_t>(kPrivateKeyMaxLength)) {
    FailUtf8(kExitRefused, "the private key takes at most " + std::to_string(kPrivateKeyMaxLength) + " characters");
    return false;
  }
  return true;
}

// With --new-key, the mode and the new key are stored together. Without it, only the mode value is
// written and the stored key is left unchanged.
void SetSecurity(const SecurityArgs& args) {
  std::string account;
  if (!RequireAccount(account)) return;
  // Without --mode, the stored mode is kept.
  const SecurityMode mode = args.mode.empty() ? StoredMode() : ModeFromWord(args.mode);
  if (args.new_key) {
    std::string key, confirmation;
    if (!ReadNewKey(key, confirmation)) return;
    // A non-empty result from CheckSecurityChoice is the refusal text, shown as is.
    const std::string problem = CheckSecurityChoice(mode, key, confirmation, true);
    if (!problem.empty()) {
      Fail(kExitRefused, problem);
      return;
    }
    const long status = StoreSecuritySettings(mode, key);
    if (status != kStatusOk) FailStore(status, "the store refused the settings");
    return;
  }
  if (args.mode.empty()) {
    FailUtf8(kExitRefused, "nothing to set: give --mode, --new-key or both");
    return;
  }
  // The stored key stays as it is: rewriting it here would bless a key
  // decoded on the wrong computer with a fresh check.
  std::string key;
  const StoredKeyState state = StoredKey(key);
  // A key failing its check blocks only modes that use a key; choosing a mode without one still
  // proceeds.
  if (ModeUsesKey(mode) && state == StoredKeyState::kOtherComputer) {
    Fail(kExitFailed, "the private key here was stored on another computer; run quillcart security upload, which "
                      "fetches it from the service, or give --new-key");
    return;
  }
  // The stored key is passed as both key and confirmation, so only the rules relating the mode to
  // the key can fail here.
  const std::string problem = CheckSecurityChoice(mode, key, key, false);
  if (!problem.empty()) {
    Fail(kExitRefused, problem + " (give --new-key)");
    return;
  }
  // Only the mode value is written; key and check value stay as they are.
  const long status = WriteAccountValue(kSecurityValueName, SecurityModeText(mode));
  if (status != kStatusOk) FailStore(status, "the store refused the settings");
}

// Fetches the service's record, chooses the key, stores the mode and key locally, then uploads
// them. The URL root sent is the one given, or else the service's.
void UploadSecurity(const SecurityArgs& args) {
  std::string account, url_root;
  if (!RequireAccount(account) || !In(args.url_root, "URL root", url_root)) return;
  CommandLinePrompter prompts;
  SecurityRecord record;
  if (!FetchRecord(record)) return;
  const SecurityMode mode = StoredMode();
  std::string key;
  const StoredKeyState state = StoredKey(key);
  if (!record.key_entry_allowed) {
    // The service keeps the key it was given first; the dialog shows that
    // one and stores it on OK, and so does this.
    key = record.key;
  } else if (state == StoredKeyState::kOtherComputer && ModeUsesKey(mode)) {
    // Reached only when the service still allows key entry, the local key fails its check, and the
    // stored mode uses a key.
    Fail(kExitFailed, "the private key here was stored on another computer and the service holds none; give it "
                      "again with quillcart security set --new-key");
    return;
  }
  // The service's key_entry_allowed is passed on, as the dialog's state would be.
  const std::string problem = CheckSecurityChoice(mode, key, key, record.key_entry_allowed);
  if (!problem.empty()) {
    Fail(kExitRefused, problem + " (quillcart security set --new-key)");
    return;
  }
  // The mode and key are stored locally before the upload, so they stay stored even when the
  // upload fails.
  StoreSecuritySettings(mode, key);
  SecurityRefusal refusal;
  // An explicitly given --url-root, even an empty one, replaces the service's URL root.
  switch (UploadSecuritySettings(mode, key, args.url_root_given ? url_root : record.urlpath, nullptr, nullptr,
                                 &refusal)) {
    case SecurityUploadOutcome::kAccepted:
      std::fprintf(stderr, "quillcart: the security settings were uploaded\n");
      break;
    case SecurityUploadOutcome::kRefused:
      ShowMessage("Warning", refusal.message);
      SetExit(kExitFailed);
      break;
    case SecurityUploadOutcome::kError:
      FailUtf8(kExitFailed, "the security settings could not be sent");
      break;
  }
}

}  // namespace

// One SecurityArgs serves all three subcommands; require_subcommand(1) makes exactly one run per
// invocation.
void AddSecurityCommands(CLI::App& app) {
  auto* security = app.add_subcommand("security", "The security mode and private key of the store's buttons");
  security->require_subcommand(1);
  auto args = std::make_shared<SecurityArgs>();

  auto* show = security->add_subcommand("show", "Print the stored mode and whether a private key is held");
  show->add_flag("--service", args->service, "what the service holds instead (asks the password)");
  show->callback([args] { ShowSecurity(*args); });

  std::string modes;
  // Builds the list of mode words for the help text, e.g. " standard url-checking encryption
  // forced-encryption".
  for (const std::string& word : kModeWords) modes += " " + word;
  auto* set = security->add_subcommand("set", "Change the stored mode, or store a new private key");
  set->add_option("--mode", args->mode, "the security mode:" + modes)->check(CLI::IsMember(kModeWords));
  set->add_flag("--new-key", args->new_key,
                "read a new private key and its confirmation (from the terminal without echo, or two lines of "
                "standard input)");
  set->callback([args] { SetSecurity(*args); });

  auto* upload = security->add_subcommand(
      "upload", "Send the stored mode and key to the merchant account (asks the password)");
  upload->add_option("--url-root", args->url_root, "the URL root for URL checking (default: the service's)")
      ->each([args](const std::string&) { args->url_root_given = true; });
  upload->callback([args] { UploadSecurity(*args); });
}

}  // namespace quillcart::cli
