#pragma once

// What a browser sends when a shopper fills in a form of a page and
// presses one of its buttons: the form's action and its successful
// controls in document order. Enough of a browser for the shop's own tests
// (the real one runs in tests/browser); character references in values are
// not decoded.

#include <string>

#include "tests/support/protected_purchase.h"

namespace quillcart::testing {

struct FormSubmission {
  std::string action;
  FormFields fields;
};

// `typed` holds what the shopper entered: a text box's or text area's new
// value, the value chosen in a list (otherwise the first option, or the
// one marked selected, is sent), the radio button or check box ticked (by
// its value). `pressed` is the name of the button pressed: a submit button
// sends its value, an image button its click position as name.x and name.y;
// other buttons send nothing. `which` counts the page's forms from 0.
FormSubmission SubmitForm(const std::string& html, const std::string& pressed, const FormFields& typed = {},
                          int which = 0);

}  // namespace quillcart::testing
