#pragma once

// The posts of the store settings to the merchant administration endpoint:
// the credentials every body begins with, the word of success the service
// answers with, and the post itself under the busy cursor.

#include <string>

#include "services/library_state.h"

namespace quillcart {

// What the service's answer holds when it took an upload.
inline constexpr const char* kChangedAnswerMarker = "Your Checkout HTML Has Been Changed";

// "merchant=" + UrlEncode(account) + "&password=" + UrlEncode(password) + "&".
std::string AdminCredentials(const std::string& account, const std::string& password);

// What became of one post, for the message that tells the merchant.
struct AdminPostReport {
  std::string url;      // the address posted to
  long status = 0;      // the HTTP status of the answer (0 when none came)
  std::string failure;  // why no answer came, in words (HttpPost)
};

// Posts `body` to the stored nAdminURL (30 seconds, 3 attempts) through
// Prompts().RunBusy over `owner`, so the windows stay painted while it runs.
// True when the post returned an answer that is no error page of the service
// (status below 400); the answer is then in `answer` (empty when the post got
// none). An exception from the post counts as a failed post and is reported in
// `failure` (empty when there was none). `status`, when given, receives the
// HTTP status of the answer (0 when none came); `report`, when given, the
// address, the status and why no answer came.
bool PostAdminRequest(const std::string& body, WindowHandle owner, std::string& answer,
                      std::string* failure = nullptr, long* status = nullptr, AdminPostReport* report = nullptr);

// The product's `message` for a failed or refused post, followed by what
// happened and the address (WithPostCause).
std::string AdminPostMessage(const std::string& message, const AdminPostReport& report, const std::string& answer);

// True when `answer` is the service's login page: the account number or the
// password was refused.
bool AnswerRefusesLogin(const std::string& answer);

}  // namespace quillcart
