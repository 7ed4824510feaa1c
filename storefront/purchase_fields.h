#pragma once

// The purchase button's fields by name, for work without the dialog: the
// command line's flags and the catalogue's column headers name the same
// fields. A field's text goes into the dialog's values exactly as the
// merchant would type it into the box, and the button is then checked, read
// back and written by the same core the dialog uses, so a button made here
// is byte for byte the one the dialog makes from the same entries.

#include <string>
#include <vector>

#include "storefront/purchase_form_values.h"
#include "storefront/value_range.h"

namespace quillcart {

enum class PurchaseFieldKind {
  kText,    // taken as it is
  kNumber,  // a number (a price may start with "$")
  kSwitch,  // yes/no, true/false, on/off, 1/0; the empty text is yes
  kList,    // repeatable: each use adds one entry
};

struct PurchaseFieldInfo {
  const char* name;  // flag name without "--", column header
  PurchaseFieldKind kind;
  const char* help;
  // The dialog's box takes at most this many characters, and so does the
  // command line for a text; 0: no limit.
  std::size_t max_length = 0;
  // The numbers the field takes (a list field: its amounts); the dialog's OK
  // checks the same range.
  ValueRange range = kNoRange;
};

// Every field, in the order the dialog shows them.
const std::vector<PurchaseFieldInfo>& PurchaseFields();

// The field's entry by its exact name; the field must exist.
const PurchaseFieldInfo& PurchaseField(const std::string& name);

// The quantity of a discount typed on the command line, as the grid's box
// of seven digits takes it; its price takes the range of the "break" field.
inline constexpr ValueRange kBreakQuantityRange{1, 9999999, true};

// The field named `name` (letter case ignored; a list field also answers to
// its name followed by digits, "option2"), or null.
const PurchaseFieldInfo* FindPurchaseField(const std::string& name);

// One use of a field, as given.
struct PurchaseFieldEntry {
  std::string name;
  std::string text;
};

// Puts the entries into `values`, in order. List fields replace the list
// they fill on their first use, so editing a button with new options or
// breaks gives exactly those. Returns the empty text, or the problem naming
// the field ("price: \"abc\" is not a number").
std::string ApplyPurchaseFields(const std::vector<PurchaseFieldEntry>& entries, PurchaseFormValues& values);

// The first field whose text would break the button's markup (a double
// quote in a text that becomes an attribute value, or "<" or ">" in an
// option label), as a message naming it; the empty text when none would.
std::string MarkupProblem(const PurchaseFormValues& values);

struct PurchaseBuild {
  std::string html;     // the new button; empty when refused
  std::string problem;  // why it was refused, naming the field
};

// Makes or edits a purchase button as the dialog does on OK: `html` is the
// button to edit (the empty text for a new one on the skeleton of
// `account`), `page` the page location. Messages the reader and writer show
// go through the prompt layer.
PurchaseBuild BuildPurchaseButton(const std::string& html, const std::string& account,
                                  const std::string& page, const std::vector<PurchaseFieldEntry>& entries);

// "yes"/"no" and their kin; false when `text` is none of them.
bool ParseSwitch(const std::string& text, bool& on);

}  // namespace quillcart
