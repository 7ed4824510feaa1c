/*
 * Finds the button input of a page's first form and reads its caption, or its picture source and
 * size, into a ButtonInput; ReadButtonInput does the search and InputAt reads one tag.
 */
#include "storefront/button_input.h"

#include "services/prompts.h"
#include "services/text_ops.h"
#include "storefront/html_scanner.h"

namespace quillcart {

bool ReadButtonInput(const std::string& html, const std::string& input_name, ButtonInput& input) {
  input = ButtonInput();
  oxmHTML scanner;
  // The trailing space is added because the scanner leaves the last character unscanned.
  scanner.Load(html + " ");
  const int form = scanner.FindTag("form");
  if (form == -1) {
    ShowMessage("Testing", "Didn't find Form");
    return false;
  }
  const std::string wanted = FoldCase(input_name);
  for (int t = scanner.FirstChild(form); t != -1; t = scanner.NextDescendant(form, t)) {
    const std::string name =
        StripCharacters(FoldCase(scanner.AttributeValue(t, "name")), "0123456789");
    if (name != wanted) continue;
    // There is no break, so a later match overwrites an earlier one and the last matching input
    // wins.
    input = InputAt(scanner, t);
  }
  return true;
}

ButtonInput InputAt(const oxmHTML& scanner, int tag) {
  ButtonInput input;
  if (FoldCase(scanner.AttributeValue(tag, "type")) == "image") {
    input.image = true;
    input.caption = scanner.AttributeValue(tag, "src");
    input.height = TextToInt(scanner.AttributeValue(tag, "height"));
    input.width = TextToInt(scanner.AttributeValue(tag, "width"));
  } else {
    input.caption = scanner.AttributeValue(tag, "value");
  }
  return input;
}

}  // namespace quillcart
