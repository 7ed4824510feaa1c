/*
 * Builds the stock answers the endpoints return for a refused login, a paused login and plain
 * text. Each starts from a default Answer and sets only its status, type, headers and body, so
 * none of them asks the caller to keep a change or an order.
 */
#include "sandbox/shop/answer.h"

#include <utility>

#include "sandbox/shop/page.h"

namespace quillcart::sandbox {

Answer LoginRefused(const char* action, const char* zovaction) {
  Answer answer;
  // The refusal keeps status 200: clients tell it apart by the incorrect-login and not-changed
  // markers in the body. The hidden zovaction repeats the action, so a retried login resumes it.
  answer.body = Page("Merchant Login",
                     "<h1>Merchant Login</h1>\n<p><b>" + std::string(kIncorrectLoginMarker) + "</b></p>\n<p>" +
                         kNotChangedMarker +
                         "</p>\n<form method=\"POST\" action=\"" + action + "\">\n" +
                         "<label>" + kSerialPromptMarker +
                         " <input type=\"text\" name=\"merchant\"></label><br>\n"
                         "<label>Password: <input type=\"password\" name=\"password\"></label><br>\n"
                         "<input type=\"hidden\" name=\"zovaction\" value=\"" + zovaction + "\">\n"
                         "<input type=\"submit\" value=\"Login\">\n</form>");
  return answer;
}

Answer LoginPaused(long retry_after_seconds) {
  Answer answer;
  answer.status = 429;
  // The header and the body give the same number of seconds.
  answer.headers.emplace_back("Retry-After", std::to_string(retry_after_seconds));
  answer.body = Page("Merchant Login", "<p><b>Too many wrong passwords: please try again in " +
                                           std::to_string(retry_after_seconds) + " seconds.</b></p>\n<p>" +
                                           kNotChangedMarker + "</p>");
  return answer;
}

Answer PlainText(int status, std::string text) {
  Answer answer;
  answer.status = status;
  // Same character set as the HTML default; only the type becomes text/plain.
  answer.content_type = "text/plain; charset=windows-1252";
  answer.body = std::move(text);
  return answer;
}

}  // namespace quillcart::sandbox
