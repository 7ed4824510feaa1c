/*
 * Plays a browser submitting one form of a page, working from the HTML scanner's tag list. It
 * finds the which-th form tag by case-folded name and takes its action. It then walks the form's
 * descendants in document order and appends a name/value pair for each successful select, textarea
 * and input, preferring the values in typed. Typed does the lookups in typed, and HasAttribute
 * checks for flags such as selected. When there is no such form, an empty submission is returned.
 */
#include "tests/support/form_submit.h"

#include <algorithm>

#include "services/text_ops.h"
#include "storefront/html_scanner.h"

namespace quillcart::testing {
namespace {

// Linear search in which the first entry wins, so a name given twice in typed uses its first
// value.
const std::string* Typed(const FormFields& typed, const std::string& name) {
  for (const auto& [field, value] : typed)
    if (field == name) return &value;
  return nullptr;
}

// Matches the attribute name without regard to case and ignores its value, so a bare selected
// attribute counts.
bool HasAttribute(const TagRecord& tag, const char* name) {
  return std::any_of(tag.attributes.begin(), tag.attributes.end(),
                     [&](const TagAttribute& a) { return FoldCase(a.name) == name; });
}

}  // namespace

FormSubmission SubmitForm(const std::string& html, const std::string& pressed, const FormFields& typed,
                          int which) {
  FormSubmission submission;
  oxmHTML page;
  page.Load(html + " ");
  int form = -1;
  // seen counts forms as they pass; with which = 1, the first form gives seen++ == 0 and is
  // skipped, and the second one matches.
  for (int i = 0, seen = 0; i < page.TagCount() && form < 0; ++i) {
    if (FoldCase(page.TagName(i)) == "form" && seen++ == which) form = i;
  }
  if (form < 0) return submission;
  submission.action = page.AttributeValue(form, "action");
  // NextDescendant(form, form) yields the first tag inside the form; a negative index ends the
  // walk.
  for (int i = page.NextDescendant(form, form); i >= 0; i = page.NextDescendant(form, i)) {
    const std::string tag = FoldCase(page.TagName(i));
    const std::string name = page.AttributeValue(i, "name");
    const std::string value = page.AttributeValue(i, "value");
    // Controls without a name send nothing, whatever their type.
    if (tag == "select" && !name.empty()) {
      // The typed choice, else the option marked selected, else the first.
      const std::string* chosen = Typed(typed, name);
      std::string sent = chosen ? *chosen : "";
      bool has_value = chosen != nullptr;
      // Runs only when nothing was typed. For options a, b (selected), c: a sets sent to "a", then
      // b, being selected, sets it to "b" and stops. With none selected, the first stays. A select
      // with no options and nothing typed sends nothing.
      for (int k = page.NextDescendant(i, i); k >= 0 && !chosen; k = page.NextDescendant(i, k)) {
        if (FoldCase(page.TagName(k)) != "option") continue;
        const bool selected = HasAttribute(*page.Tag(k), "selected");
        if (!has_value || selected) sent = page.AttributeValue(k, "value");
        has_value = true;
        if (selected) break;
      }
      if (has_value) submission.fields.emplace_back(name, sent);
    } else if (tag == "textarea" && !name.empty()) {
      const std::string* text = Typed(typed, name);
      submission.fields.emplace_back(name, text ? *text : "");
    } else if (tag == "input" && !name.empty()) {
      const std::string type = FoldCase(page.AttributeValue(i, "type"));
      const std::string* text = Typed(typed, name);
      if (type == "submit") {
        // Only the pressed submit button sends its value; the others are skipped.
        if (name == pressed) submission.fields.emplace_back(name, value);
      } else if (type == "image") {
        if (name == pressed) {
          // The click position is always (1, 1).
          submission.fields.emplace_back(name + ".x", "1");
          submission.fields.emplace_back(name + ".y", "1");
        }
      } else if (type == "radio" || type == "checkbox") {
        // A radio button or check box is sent only when typed names its value; an unticked one
        // sends nothing.
        if (text && *text == value) submission.fields.emplace_back(name, value);
      } else if (type != "button" && type != "reset") {
        // Text, hidden and other input types send the typed text, else their value attribute.
        // Button and reset inputs never send anything.
        submission.fields.emplace_back(name, text ? *text : value);
      }
    }
  }
  return submission;
}

}  // namespace quillcart::testing
