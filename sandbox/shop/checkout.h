#pragma once

// The merchant's uploaded checkout page as the shop shows it, and what a
// submitted checkout must hold.

#include <string>
#include <vector>

#include "sandbox/shop/form.h"

namespace quillcart::sandbox {

// Puts `prompt_html` and `control_html` where the page's shipping
// placeholders stand: the empty tags <zovshiptext></zovshiptext> and
// <zovshipdata></zovshipdata>, or the page-editor component spans of
// zovshiptext and zovshipcontrol (letter case ignored). Every occurrence is
// filled; the rest of the page stays as it is.
std::string FillShippingPlaceholders(const std::string& page, const std::string& prompt_html,
                                     const std::string& control_html);

// The required fields (names ending in "*") that came empty, blank or as
// "Please Select...", named without their "*".
std::vector<std::string> MissingRequiredFields(const Fields& form);

// A field that holds a card or account number (cardnumber, ACCTNO, with or
// without the "*" of a required field): kept masked, never whole.
bool HoldsCardOrAccountNumber(const std::string& name);

// A card or account number as it is kept with an order: its last four
// digits only.
std::string MaskNumber(const std::string& number);

}  // namespace quillcart::sandbox
