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

// Posts `body` to the stored nAdminURL (30 seconds, 3 attempts) through
// Prompts().RunBusy over `owner`, so the windows stay painted while it runs.
// True when the post returned an answer that is no error page of the service
// (status below 400); the answer is then in `answer` (empty when the post got
// none). An exception from the post counts as a failed post and is reported in
// `failure` (empty when there was none). `status`, when given, receives the
// HTTP status of the answer (0 when none came).
bool PostAdminRequest(const std::string& body, WindowHandle owner, std::string& answer,
                      std::string* failure = nullptr, long* status = nullptr);

}  // namespace quillcart
