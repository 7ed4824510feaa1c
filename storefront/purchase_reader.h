#pragma once

// The purchase button reader: the model from the fields of a button's first
// form, with protected values deciphered.

#include <string>

#include "storefront/purchase_button.h"

namespace quillcart {

// Resets `button` (the page location stays) and fills it from the fields of
// the first form of `html`, deciphering protected values. Shows "This button
// is encrypted and we do not have the encryption key." (caption "Error") or
// "Didn't find Form" (caption "Testing") and leaves the defaults when it
// cannot read. A price, weight or quantity lock that is not a number reads
// as 0. Never throws.
void ReadPurchaseButton(PurchaseButton& button, const std::string& html);

}  // namespace quillcart
