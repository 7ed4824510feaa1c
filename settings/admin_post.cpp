/*
 * Builds admin request bodies and posts them under RunBusy. It turns any exception from the post
 * into a failed post, and it judges the answer by its HTTP status and by fixed words in the page.
 */
#include "settings/admin_post.h"

#include <exception>

#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/prompts.h"
#include "services/store.h"

namespace quillcart {

std::string AdminCredentials(const std::string& account, const std::string& password) {
  // For example, account "123" and password "a b" give "merchant=123&password=a+b&" if UrlEncode
  // encodes a space as '+'; callers append their own "zovaction=...&" fields.
  return "merchant=" + UrlEncode(account) + "&" + "password=" + UrlEncode(password) + "&";
}

bool PostAdminRequest(const std::string& body, WindowHandle owner, std::string& answer, std::string* failure,
                      long* status, AdminPostReport* report) {
  // The answer is cleared first, so a failed post never leaves an earlier answer behind.
  answer.clear();
  const std::string url = ReadProductValue(kAdminEndpointName);
  bool posted = false;
  long answered = 0;
  std::string error;
  std::string why;
  // The work runs off the window thread: it touches neither widgets nor prompts.
  Prompts().RunBusy(owner, "Sending to the Quillcart Network...", [&] {
    try {
      posted = HttpPost(url, body, answer, kPostTimeoutSeconds, kPostAttempts, &answered, &why);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown failure";
    }
  });
  // An exception discards any partial answer, even if HttpPost had already filled some of it.
  if (!error.empty()) {
    answer.clear();
    posted = false;
  }
  if (failure) *failure = error;
  if (status) *status = answered;
  // The report keeps HttpPost's own reason unless an exception replaced it.
  if (report) *report = {url, answered, error.empty() ? why : "the post failed (" + error + ")"};
  // An error page of the service took nothing, whatever words it holds.
  return posted && !IsErrorStatus(answered);
}

std::string AdminPostMessage(const std::string& message, const AdminPostReport& report, const std::string& answer) {
  return WithPostCause(message, report.url, report.status, report.failure, answer);
}

bool AnswerRefusesLogin(const std::string& answer) {
  // A plain substring test, so the marker anywhere in the page counts as a refusal.
  return answer.find(kIncorrectLoginAnswer) != std::string::npos;
}

}  // namespace quillcart
