#pragma once

// The upload of the shipping settings to the merchant administration
// endpoint: the five field texts built from the stored values, the request
// body, and the judgement of the service's answer. Texts are Windows-1252.

#include <functional>
#include <string>
#include <vector>

#include "services/http_client.h"
#include "services/library_state.h"

namespace quillcart {

// Reads one stored value by name (the merchant account's values in the
// product; a table in tests). A missing value is the empty text.
using StoredValueReader = std::function<std::string(const std::string& name)>;

// How a stored number travels: as itself, or as a word.
enum class UploadMapping { kNone, kCompareType, kChartComparison, kOrigin, kPickup };

// "~" + field + "=" + the value sent; the empty text when the stored value
// is empty. A mapped value that is not one of its numbers sends an empty
// value (the field stays, with nothing after "=").
std::string UploadField(const std::string& field, const std::string& stored,
                        UploadMapping mapping = UploadMapping::kNone);

struct ShippingUploadTexts {
  std::string discount;
  std::string handling;
  std::string insurance;
  std::string minimum;
  std::string shipping;
};

// The five field texts from the stored values.
ShippingUploadTexts BuildShippingUploadTexts(const StoredValueReader& read);

// The stored names the five texts read, for one read of them all: the
// shipping values that are uploaded.
const std::vector<std::string>& ShippingUploadValueNames();

// The body of the shipping upload: merchant, password, the action and the
// five texts, every value URL-encoded.
std::string ShippingUploadBody(const std::string& account, const std::string& password,
                               const ShippingUploadTexts& texts);

// The service refuses an upload (wrong password among other things) with
// this text somewhere in its answer.
inline constexpr const char* kUploadRefusedText = "Your Checkout HTML Has Not Been Changed";

// True when the post went through and the answer does not hold the refusal.
bool UploadAccepted(bool posted, const std::string& answer);

inline constexpr const char* kShippingUploadWarning =
    "Unable to save your shipping settings.  Please make sure that you have a connection to the Internet and that "
    "your password is correct.";

// The whole upload of the stored shipping settings of the current merchant
// account to `nAdminURL`: asks for the administrator password over `owner`,
// posts under the busy cursor (the window keeps painting) and judges the
// answer; a failed post or a refusing answer shows the warning. Nothing is
// sent without an account or when the prompt is cancelled.
// The warning names what happened and the address after the product's text.
enum class ShippingUploadOutcome { kDone, kNoAccount, kCancelled, kFailed };

// The caption and text that confirm an upload the service took.
inline constexpr const char* kShippingUploadedCaption = "Select Shipping";
inline constexpr const char* kShippingUploadedText = "Your shipping settings have been uploaded.";
ShippingUploadOutcome UploadShippingSettings(WindowHandle owner, int timeout_seconds = kPostTimeoutSeconds,
                                             int attempts = kPostAttempts);

}  // namespace quillcart
