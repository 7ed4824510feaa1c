#pragma once

// Moving a checkout page between the desktop and the merchant account: the
// download and the upload, each one form post to the administration
// endpoint, authorised by the account number and the administrator password
// that the merchant confirms just before it. Texts are Windows-1252.

#include <cstddef>
#include <string>

#include "services/http_client.h"

namespace quillcart {

// The refusal markers: an answer holding either is the service's login page.
inline constexpr const char* kSerialPromptMarker = "Please Enter your Serial Number:";
inline constexpr const char* kIncorrectLoginMarker = kIncorrectLoginAnswer;

inline constexpr const char* kRetrieveErrorText =
    "There was an error retrieving your Checkout Form.  Please make sure you have connectivity to the "
    "Internet and that your password is correct.";
inline constexpr const char* kNoCheckoutFormText =
    "No Checkout Form has been created for this account.\n\nPlease create one using the Quillcart New "
    "Checkout Form feature then upload it to your ZOV Account.\n";
inline constexpr const char* kUploadedText = "Your Checkout Form has been uploaded.";
inline constexpr const char* kUploadErrorText =
    "There was an error uploading your Checkout Form.  Please make sure that you have a connection to the "
    "Internet and that your password is correct.";

// The request bodies: the account number, the password and the page go
// through UrlEncode; the action is written as the service reads it.
std::string CheckoutDownloadBody(const std::string& account, const std::string& password);
std::string CheckoutUploadBody(const std::string& account, const std::string& password, const std::string& page);

// True when `answer` holds a refusal marker (plain search, letter case as
// written), also inside a page that was meant to be accepted.
bool CheckoutAnswerRefused(const std::string& answer);

// The download after the command start, for merchant account `account`.
// Asks the administrator password (cancelled: the empty text, nothing shown),
// posts under the busy cursor and judges the answer: a failed post or a
// refusal shows the retrieving error box, an empty answer the "no checkout
// form" warning, a page of `capacity` bytes or more (with its NUL it would
// not fit the caller's buffer) a box saying so. The boxes are owned by
// DialogParentWindow. Returns the page, or the empty text when none was
// obtained; never a part of one.
std::string DownloadCheckoutPage(const std::string& account, std::size_t capacity);

// The upload after the command start. Asks the administrator password
// (cancelled: false, nothing shown), posts `page` under the busy cursor and
// shows whether the service took it. True when the upload was accepted.
bool UploadCheckoutPage(const std::string& account, const std::string& page);

}  // namespace quillcart
