/*
 * Maps the security modes to their wire texts and back, parses the service's "name=value" answers
 * into a SecurityRecord, and checks the dialog's choice. It writes the chosen settings to the
 * store and uploads them, using the credentials and the post of admin_post. Fetching and uploading
 * both read AdminPassword(), so AskAdminPassword must have succeeded first.
 */
#include "settings/security_settings.h"

#include "services/encodings.h"
#include "services/http_client.h"
#include "services/store.h"
#include "settings/admin_post.h"

namespace quillcart {
namespace {

struct ModeName {
  SecurityMode mode;
  const char* text;
};
// This one table drives both directions, so a mode missing from it is written as "default" and
// read back as kStandard.
constexpr ModeName kModes[] = {
    {SecurityMode::kStandard, "default"},
    {SecurityMode::kUrlChecking, "url"},
    {SecurityMode::kEncryption, "encrypt"},
    {SecurityMode::kForcedEncryption, "force"},
};

// Every byte at or below 0x20 counts as blank, which covers the space and all control characters;
// an empty text is blank.
bool BlankText(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

}  // namespace

const char* SecurityModeText(SecurityMode mode) {
  for (const ModeName& m : kModes) {
    if (m.mode == mode) return m.text;
  }
  return "default";
}

SecurityMode SecurityModeFromLevel(const std::string& level) {
  for (const ModeName& m : kModes) {
    if (level == m.text) return m.mode;
  }
  return SecurityMode::kStandard;
}

bool ModeUsesKey(SecurityMode mode) {
  return mode == SecurityMode::kEncryption || mode == SecurityMode::kForcedEncryption;
}

std::string AnswerValue(const std::string& answer, const std::string& name) {
  std::size_t at = answer.find(name);
  if (at == std::string::npos) return {};
  std::size_t equals = answer.find('=', at);
  // For "registered=yes\nkey=\nlevel=url" and the name "key", the name is found at 15, '=' at 18
  // and '\n' at 19, so the value is empty. A CR before the LF stays in the value.
  if (equals == std::string::npos || equals + 1 >= answer.size()) return {};
  std::size_t end = answer.find('\n', equals + 1);
  return answer.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
}

bool ReadSecurityRecord(const std::string& answer, SecurityRecord& record) {
  // The record's fields are overwritten only after `registered` is found, so a failed read leaves
  // them untouched.
  if (AnswerValue(answer, "registered").empty()) return false;
  record.key = AnswerValue(answer, "key");
  record.level = AnswerValue(answer, "level");
  record.urlpath = AnswerValue(answer, "urlpath");
  record.key_entry_allowed = BlankText(record.key);
  return true;
}

bool FetchSecurityRecord(WindowHandle owner, SecurityRecord& record, SecurityRefusal* refusal) {
  const std::string account = CurrentAccountNumber();
  // Without an account nothing is posted, and the refusal carries the bare message with
  // login_refused false.
  if (account.empty()) {
    if (refusal) *refusal = {kNoRecordMessage, false};
    return false;
  }
  std::string answer;
  AdminPostReport report;
  const std::string body = AdminCredentials(account, AdminPassword()) + "zovaction=getsecurity&";
  if (PostAdminRequest(body, owner, answer, nullptr, nullptr, &report) && ReadSecurityRecord(answer, record)) {
    return true;
  }
  if (refusal) *refusal = {AdminPostMessage(kNoRecordMessage, report, answer), AnswerRefusesLogin(answer)};
  return false;
}

std::string CheckSecurityChoice(SecurityMode mode, const std::string& key, const std::string& confirmation,
                                bool key_entry_allowed) {
  if (ModeUsesKey(mode) && key.empty()) return kEmptyKeyMessage;
  // The confirmation is compared even in standard mode while key entry is allowed. Once the
  // service holds a key, the confirmation is ignored.
  if (key_entry_allowed && key != confirmation) return kKeyMismatchMessage;
  return {};
}

long StoreSecuritySettings(SecurityMode mode, const std::string& key) {
  // The three values go out in one WriteAccountValues call; its status is returned unchanged.
  return WriteAccountValues({{kSecurityValueName, SecurityModeText(mode)},
                             {kEncryptionKeyValueName, EncodeStoredKey(key)},
                             {kEncryptionKeyCheckValueName, StoredKeyCheck(key)}});
}

std::string SecurityUploadBody(const std::string& account, const std::string& password, SecurityMode mode,
                               const std::string& key, const std::string& urlpath) {
  return AdminCredentials(account, password) + "zovaction=uploadsecurity&" + "security=" +
         UrlEncode(SecurityModeText(mode)) + "&encryptkey=" + UrlEncode(key) + "&urlpath=" + UrlEncode(urlpath) +
         "&";
}

SecurityUploadOutcome UploadSecuritySettings(SecurityMode mode, const std::string& key, const std::string& urlpath,
                                             WindowHandle owner, long* status, SecurityRefusal* refusal) {
  std::string answer;
  std::string failure;
  AdminPostReport report;
  const std::string body = SecurityUploadBody(CurrentAccountNumber(), AdminPassword(), mode, key, urlpath);
  bool posted = PostAdminRequest(body, owner, answer, &failure, status, &report);
  // An exception takes precedence and leaves `refusal` unfilled.
  if (!failure.empty()) return SecurityUploadOutcome::kError;
  // A post counts here only when its status is below 400 and the page also contains the word of
  // success.
  if (posted && answer.find(kChangedAnswerMarker) != std::string::npos) return SecurityUploadOutcome::kAccepted;
  if (refusal) *refusal = {AdminPostMessage(kSecurityNotChangedMessage, report, answer), AnswerRefusesLogin(answer)};
  return SecurityUploadOutcome::kRefused;
}

}  // namespace quillcart
