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

// The page without the note the generator writes for the designer (the
// emphasised paragraph that begins "Remember that you can't add photos" and
// links to the guide on the designer's disk); unchanged when it has none.
std::string WithoutDesignerNote(const std::string& page);

// A control of an uploaded checkout page (a text box, list, text area or
// check box: not a hidden field or a button) and what the shopper sees it
// called: the text of its row's first cell ("Name"), or its part of
// "City, State, Zip:", or the words after a check box; with the section's
// heading ("Name (Ship To)") where the same words name more than one
// control. A control outside a table row is called by its name.
struct CheckoutField {
  std::string name;   // as posted, "*" and all
  std::string label;
  bool required = false;  // the name ends in "*"
};
std::vector<CheckoutField> CheckoutFields(const std::string& page);

// With "Same As Billing" ticked (shipsame=yes), every shipping field takes
// the value of its billing field, whatever was typed into it; otherwise the
// form as it is.
Fields WithShippingAsBilling(const Fields& form);

// The required fields that came empty, blank or as "Please Select...":
// those the page marks required, posted or not, and any other posted name
// ending in "*". Named by their labels on the page (a posted name the page
// does not hold by itself, without its "*").
std::vector<std::string> MissingRequiredFields(const std::vector<CheckoutField>& page, const Fields& form);
std::vector<std::string> MissingRequiredFields(const Fields& form);

// A field that holds a card or account number (cardnumber, ACCTNO, with or
// without the "*" of a required field): kept masked, never whole.
bool HoldsCardOrAccountNumber(const std::string& name);

// A card or account number as it is kept with an order: its last four
// digits only.
std::string MaskNumber(const std::string& number);

}  // namespace quillcart::sandbox
