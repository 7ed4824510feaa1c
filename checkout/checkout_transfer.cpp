#include "checkout/checkout_transfer.h"

#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/library_state.h"
#include "services/prompts.h"
#include "services/store.h"
#include "settings/admin_password.h"

namespace quillcart {
namespace {

// Posts `body` to the administration endpoint off the window thread; the
// windows stay painted while the service is waited for. An error page of the
// service (a 404, a 500) is a failed post: it must never be kept as the
// checkout page, nor an upload it refused be reported as done.
// On failure `told` holds `message` with what happened and the address.
bool PostToAdmin(const std::string& body, std::string& answer, WindowHandle owner, const std::string& busy_text,
                 const std::string& message, std::string& told) {
  const std::string url = ReadProductValue(kAdminEndpointName);
  bool posted = false;
  long answered = 0;
  std::string failure;
  Prompts().RunBusy(owner, busy_text, [&] {
    posted = HttpPost(url, body, answer, kPostTimeoutSeconds, kPostAttempts, &answered, &failure);
  });
  told = WithPostCause(message, url, answered, failure, answer);
  return posted && !IsErrorStatus(answered);
}

void ShowOwnedMessage(const std::string& caption, const std::string& text, PromptIcon icon, WindowHandle owner) {
  Prompts().Message({caption, text, PromptButtons::kOk, icon, owner});
}

std::string Credentials(const std::string& account, const std::string& password) {
  return "merchant=" + UrlEncode(account) + "&password=" + UrlEncode(password) + "&";
}

}  // namespace

std::string CheckoutDownloadBody(const std::string& account, const std::string& password) {
  return Credentials(account, password) + "zovaction=getckform";
}

std::string CheckoutUploadBody(const std::string& account, const std::string& password, const std::string& page) {
  return Credentials(account, password) + "zovaction=Accept+New+Checkout+HTML&checkouthtml=" + UrlEncode(page);
}

bool CheckoutAnswerRefused(const std::string& answer) {
  return answer.find(kSerialPromptMarker) != std::string::npos ||
         answer.find(kIncorrectLoginMarker) != std::string::npos;
}

std::string DownloadCheckoutPage(const std::string& account, std::size_t capacity) {
  const WindowHandle owner = DialogParentWindow();
  if (!AskAdminPassword()) return {};
  std::string answer;
  std::string told;
  bool posted = PostToAdmin(CheckoutDownloadBody(account, AdminPassword()), answer, owner,
                            "Downloading your Checkout Form...", kRetrieveErrorText, told);
  if (!posted || CheckoutAnswerRefused(answer)) {
    ShowOwnedMessage("Error", told, PromptIcon::kError, owner);
    return {};
  }
  if (answer.empty()) {
    ShowOwnedMessage("Warning", kNoCheckoutFormText, PromptIcon::kWarning, owner);
    return {};
  }
  // The page editor's buffer is fixed; a longer page is refused whole
  // rather than cut or written past its end.
  if (answer.size() >= capacity) {
    ShowOwnedMessage("Error",
                     "The Checkout Form in your ZOV Account is " + std::to_string(answer.size()) +
                         " characters long, but the page editor accepts at most " + std::to_string(capacity - 1) +
                         ".  Nothing was downloaded.",
                     PromptIcon::kError, owner);
    return {};
  }
  return answer;
}

bool UploadCheckoutPage(const std::string& account, const std::string& page) {
  if (!AskAdminPassword()) return false;
  std::string answer;
  std::string told;
  bool posted = PostToAdmin(CheckoutUploadBody(account, AdminPassword(), page), answer, nullptr,
                            "Uploading your Checkout Form...", kUploadErrorText, told);
  if (posted && !CheckoutAnswerRefused(answer)) {
    ShowOwnedMessage("Checkout Form", kUploadedText, PromptIcon::kNone, nullptr);
    return true;
  }
  ShowOwnedMessage("Error", told, PromptIcon::kError, nullptr);
  return false;
}

}  // namespace quillcart
