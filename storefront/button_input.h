#pragma once

// What the view-cart and get-orders readers share: finding the button input
// of the first form and taking its caption or picture.

#include <cstdint>
#include <string>

namespace quillcart {

class oxmHTML;

struct ButtonInput {
  std::string caption;
  int32_t width = 0;
  int32_t height = 0;
  bool image = false;
};

// Fills `input` from the last input of the first form whose name, without
// digits and letter case, is `input_name`. False (after showing "Didn't find
// Form", caption "Testing") when the HTML has no form; `input` is then
// cleared. Never throws.
bool ReadButtonInput(const std::string& html, const std::string& input_name, ButtonInput& input);

// The caption of input tag `tag`, or its picture and size when it is an
// image input (the purchase reader's add button reads the same way).
ButtonInput InputAt(const oxmHTML& scanner, int tag);

}  // namespace quillcart
