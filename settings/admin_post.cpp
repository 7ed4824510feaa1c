#include "settings/admin_post.h"

#include <exception>

#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/prompts.h"
#include "services/store.h"

namespace quillcart {

std::string AdminCredentials(const std::string& account, const std::string& password) {
  return "merchant=" + UrlEncode(account) + "&" + "password=" + UrlEncode(password) + "&";
}

bool PostAdminRequest(const std::string& body, WindowHandle owner, std::string& answer, std::string* failure,
                      long* status) {
  answer.clear();
  const std::string url = ReadProductValue(kAdminEndpointName);
  bool posted = false;
  long answered = 0;
  std::string error;
  // The work runs off the window thread: it touches neither widgets nor prompts.
  Prompts().RunBusy(owner, "Sending to the Quillcart Network...", [&] {
    try {
      posted = HttpPost(url, body, answer, kPostTimeoutSeconds, kPostAttempts, &answered);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown failure";
    }
  });
  if (!error.empty()) {
    answer.clear();
    posted = false;
  }
  if (failure) *failure = error;
  if (status) *status = answered;
  // An error page of the service took nothing, whatever words it holds.
  return posted && !IsErrorStatus(answered);
}

}  // namespace quillcart
