#pragma once

// The security settings: the four modes by which the hosted service checks
// the store's purchase buttons, the account's security record as the service
// reports it, the checks of the dialog's OK, the store writes and the upload.
// Texts are Windows-1252.

#include <string>

#include "services/library_state.h"

namespace quillcart {

enum class SecurityMode { kStandard, kUrlChecking, kEncryption, kForcedEncryption };

// The mode's text in `Security` and on the wire ("default", "url",
// "encrypt", "force").
const char* SecurityModeText(SecurityMode mode);

// The mode a record's `level` names; anything unknown is standard.
SecurityMode SecurityModeFromLevel(const std::string& level);

// True for the two encryption modes.
bool ModeUsesKey(SecurityMode mode);

// The key fields take at most this many characters.
inline constexpr int kPrivateKeyMaxLength = 19;

// The value of `name` in a "name=value" line answer: from the first
// occurrence of the name anywhere (letter case as written), the text after
// the next "=" up to the next LF or the end. Empty when the name or the "="
// is missing, or the "=" is the last character.
std::string AnswerValue(const std::string& answer, const std::string& name);

// The account's security record.
struct SecurityRecord {
  std::string key;      // the private key the service holds, possibly empty
  std::string level;    // the mode text
  std::string urlpath;  // the URL root
  // True when the service holds no key yet: the key with its surrounding
  // spaces and control characters removed is empty.
  bool key_entry_allowed = true;
};

// Reads a "getsecurity" answer; false when it holds no non-empty
// `registered` (then `record` is untouched).
bool ReadSecurityRecord(const std::string& answer, SecurityRecord& record);

// What a refused or failed exchange with the service tells the merchant.
struct SecurityRefusal {
  std::string message;         // the product's warning, what happened, the address
  bool login_refused = false;  // the service refused the account or the password
};

// Fetches the record of the current account with AdminPassword(), under the
// busy cursor over `owner`. False when there is no current account, the post
// fails or the answer is no record; `refusal`, when given, then says why
// (kNoRecordMessage first).
bool FetchSecurityRecord(WindowHandle owner, SecurityRecord& record, SecurityRefusal* refusal = nullptr);

inline constexpr const char* kNoRecordMessage =
    "There was an error connecting to the Quillcart Network.  Please make sure that you have Internet "
    "Connectivity and that your password is correct.";
inline constexpr const char* kEmptyKeyMessage = "You must enter a Private Key before you enable ZOV Encryption";
inline constexpr const char* kKeyMismatchMessage =
    "The Private Key and Confirm Private Key must match.  Please enter the two fields correctly.";
inline constexpr const char* kSecurityNotChangedMessage =
    "There was an error changing your account settings.  Please make sure that you are connected to the "
    "Internet and that your password is correct.";

// The checks of OK, in order: an encryption mode needs a key; while key entry
// is allowed the key and its confirmation must be the same (compared
// exactly). The message of the first that fails (caption "Security
// Warning"), or the empty text when all pass.
std::string CheckSecurityChoice(SecurityMode mode, const std::string& key, const std::string& confirmation,
                                bool key_entry_allowed);

// Writes `Security` (the mode text), `EncryptionKey` (EncodeStoredKey of
// `key`, empty for an empty key) and `EncryptionKeyCheck` (StoredKeyCheck of
// `key`) under the current account, in one write. Returns the store status.
long StoreSecuritySettings(SecurityMode mode, const std::string& key);

// The upload's body (merchant, password, zovaction=uploadsecurity,
// security, encryptkey, urlpath). The key travels as typed.
std::string SecurityUploadBody(const std::string& account, const std::string& password, SecurityMode mode,
                               const std::string& key, const std::string& urlpath);

enum class SecurityUploadOutcome {
  kAccepted,  // the service answered that the settings were changed
  kRefused,   // the post failed, or the answer lacks the word of success
  kError,     // the post raised an error (nothing is shown for it)
};

// Posts the settings for the current account with AdminPassword(), under
// the busy cursor over `owner`. An error status (400 and above) is kRefused
// whatever the page says; `status`, when given, receives the HTTP status (0
// when no answer came); `refusal`, on kRefused, says why
// (kSecurityNotChangedMessage first).
SecurityUploadOutcome UploadSecuritySettings(SecurityMode mode, const std::string& key, const std::string& urlpath,
                                             WindowHandle owner, long* status = nullptr,
                                             SecurityRefusal* refusal = nullptr);

// The caption and text that confirm an upload the service took.
inline constexpr const char* kSecurityUploadedCaption = "ZOV Security";
inline constexpr const char* kSecurityUploadedText = "Your security settings have been uploaded.";

}  // namespace quillcart
