/*
 * Turns named field entries, such as command-line flags or catalogue columns, into a purchase
 * button by the same path the dialog's OK takes. BuildPurchaseButton reads the given or skeleton
 * HTML into a PurchaseButton and converts it to PurchaseFormValues. ApplyPurchaseFields then
 * changes only the fields the entries name. MarkupProblem, CheckPurchaseForm, ReadBackFormValues
 * and WritePurchaseButton run after that in this order, and the first problem stops the build.
 * Names resolve against the kFields table, and every problem comes back as text starting with the
 * field's name.
 */
#include "storefront/purchase_fields.h"

#include <optional>

#include "services/text_ops.h"
#include "services/typed_fields.h"
#include "storefront/picture_path.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_writer.h"

namespace quillcart {
namespace {

using Kind = PurchaseFieldKind;

// The quantity a lock fixes: more than nothing, at most one cart line.
constexpr ValueRange kLockRange{0.001, kMaxLineQuantity, false};
// What the weight box's seven characters can hold.
constexpr ValueRange kWeightRange{0, 9999999, false};
// The personal message box's two-digit width and height.
constexpr ValueRange kMessageSizeRange{0, 99, true};

// The order here is what PurchaseFields hands out, and PurchaseField falls back to the first
// entry, sku. ApplyOne tests max_length only for text fields. The ranges are checked either in
// ApplyOne or later by CheckPurchaseForm.
const std::vector<PurchaseFieldInfo> kFields = {
    {"sku", Kind::kText, "product identifier (ESku)", 799},
    {"description", Kind::kText, "line description (EDescription)", 799},
    {"price", Kind::kNumber, "unit price, e.g. 12.50 or $12.50", 0, kAmountRange},
    {"weight", Kind::kNumber, "unit weight", 7, kWeightRange},
    {"caption", Kind::kText, "caption of a form button", 255},
    {"image", Kind::kText, "picture of an image button: a web address, or a path relative to the page", 255},
    {"taxable", Kind::kSwitch, "the product is taxable (default yes)"},
    {"free-shipping", Kind::kSwitch, "no shipping is charged for the product"},
    {"no-cart-jump", Kind::kSwitch, "stay on the page instead of showing the cart"},
    {"quantity-box", Kind::kSwitch, "a quantity box beside the button"},
    {"quantity-lock", Kind::kNumber, "the fixed quantity a shopper buys (empty: none)", 7, kLockRange},
    {"no-minimums", Kind::kSwitch, "the product does not count towards minimums"},
    {"whole-quantities", Kind::kSwitch, "only whole quantities may be bought"},
    {"option-style", Kind::kText, "options as drop-down lists (list) or radio buttons (radio)"},
    {"option", Kind::kList, "an option GROUP:LABEL[:ADJUSTMENT]; repeat for each choice", 0, kAdjustmentRange},
    {"break", Kind::kList, "a quantity discount QUANTITY:PRICE; repeat for each break", 0, kAmountRange},
    {"message", Kind::kText, "prompt of the personal message box (empty: no box)", 80},
    {"message-cols", Kind::kNumber, "width of the personal message box in characters", 2, kMessageSizeRange},
    {"message-rows", Kind::kNumber, "height of the personal message box in lines", 2, kMessageSizeRange},
    {"continue", Kind::kText, "continue-shopping address, starting with http:// (empty: the default)", 50},
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Strips only blanks and tabs, so line breaks stay; "  a b\t" gives "a b", and a text of blanks
// alone gives the empty text.
std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// A price as a merchant writes it: blanks and one leading "$" are fine.
std::optional<std::string> PriceText(const std::string& text) {
  // Trims, drops at most one leading "$" and trims again, so " $ 12.5 " yields "12.5". The trimmed
  // number text is returned unformatted, or nullopt when StrictNumber refuses it.
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '$') t = Trim(t.substr(1));
  if (!StrictNumber(t)) return std::nullopt;
  return t;
}

// Plain digits only, so "007" passes, while "+7", " 7" and the empty text do not.
bool IsWholeNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Written only with the characters of a number: a tail that reads as an
// adjustment the merchant meant, even when it is none ("1e309", "1..5").
bool LooksLikeNumber(const std::string& text) {
  const std::string t = Trim(text);
  return !t.empty() && t.find_first_not_of("+-$.0123456789eE ") == std::string::npos &&
         t.find_first_of("0123456789") != std::string::npos;
}

// GROUP:LABEL[:ADJUSTMENT]; the adjustment is the part after the last ":"
// when it is a number, so a label may itself hold a ":". A tail written as a
// number that is none (or one too large) leaves `adjustment` holding it, so
// the range check refuses it rather than the label taking it.
bool SplitOption(const std::string& text, std::string& group, std::string& label, std::string& adjustment) {
  // For "Size:Large:+2" the group is "Size", the adjustment "+2" and the label "Large". For
  // "Note:a:b" the tail is no number, so the label stays "a:b" with the adjustment "0". The group
  // ends at the first ":" and so never holds one. Text without ":" is refused, and so is text
  // whose label ends up empty, such as "Size:" or "Size::5".
  std::size_t first = text.find(':');
  if (first == std::string::npos) return false;
  group = text.substr(0, first);
  label = text.substr(first + 1);
  adjustment = "0";
  std::size_t last = label.rfind(':');
  if (last != std::string::npos) {
    const std::string tail = label.substr(last + 1);
    std::optional<std::string> number = PriceText(tail);
    if (number || LooksLikeNumber(tail)) {
      adjustment = number ? *number : Trim(tail);
      label.erase(last);
    }
  }
  return !label.empty();
}

// Checks one entry's text and stores it in the form the dialog's box would hold, returning the
// problem or the empty text. Every field in kFields has a branch below. Lengths are counted in
// bytes.
std::string ApplyOne(const PurchaseFieldInfo& field, const std::string& text, PurchaseFormValues& v,
                     bool first_use) {
  const std::string name = field.name;
  const std::string problem_prefix = name + ": " + Quoted(text);
  bool on = true;
  // For other kinds `on` stays true; a switch's empty text means yes.
  if (field.kind == Kind::kSwitch && !ParseSwitch(text, on)) return problem_prefix + " is not yes or no";
  if (field.kind == Kind::kText && field.max_length != 0 && text.size() > field.max_length)
    return name + ": takes at most " + std::to_string(field.max_length) + " characters, not " +
           std::to_string(text.size());

  if (name == "sku") {
    v.sku = text;
  } else if (name == "description") {
    v.description = text;
  } else if (name == "price") {
    std::optional<std::string> price = PriceText(text);
    if (!price) return problem_prefix + " is not a price";
    // Stored tidied, as the box shows it after editing: "$12.5" becomes "12.50".
    v.price = FormatPriceText(*price);
  } else if (name == "weight") {
    // The weight's range is checked later, by CheckPurchaseForm.
    if (!StrictNumber(text)) return problem_prefix + " is not a number";
    v.weight = Trim(text);
  } else if (name == "caption") {
    // Caption and image share image_path, so whichever comes later in the entries decides the
    // button's kind.
    v.image_button = false;
    v.from_web = true;
    v.image_path = text;
  } else if (name == "image") {
    v.image_button = true;
    v.from_web = PictureFromWeb(text);
    v.image_path = text;
  } else if (name == "taxable") {
    v.non_taxable = !on;
  } else if (name == "free-shipping") {
    v.free_shipping = on;
  } else if (name == "no-cart-jump") {
    v.no_cart_jump = on;
  } else if (name == "quantity-box") {
    v.quantity_input = on;
  } else if (name == "quantity-lock") {
    // A blank text lifts the lock instead of being refused.
    if (Trim(text).empty()) {
      v.quantity_lock = false;
      v.fixed_quantity.clear();
    } else {
      if (!StrictNumber(text)) return problem_prefix + " is not a number";
      v.quantity_lock = true;
      v.fixed_quantity = Trim(text);
    }
  } else if (name == "no-minimums") {
    v.no_minimums = on;
  } else if (name == "whole-quantities") {
    v.whole_quantities = on;
  } else if (name == "option-style") {
    std::string style = FoldCase(Trim(text));
    if (style == "list") v.radio_options = false;
    else if (style == "radio") v.radio_options = true;
    else return problem_prefix + " is not list or radio";
  } else if (name == "option") {
    std::string group, label, adjustment;
    if (!SplitOption(text, group, label, adjustment))
      return problem_prefix + " is not GROUP:LABEL[:ADJUSTMENT]";
    const std::string range = TypedRangeProblem(adjustment, field.range);
    if (!range.empty()) return problem_prefix + ": the adjustment " + range;
    // The option list keeps groups in "<" ">" and writes labels into
    // attribute values: the grid refuses these keys too.
    if ((group + label).find_first_of("\"<>") != std::string::npos)
      return problem_prefix + " holds a character (\" < >) an option cannot carry";
    // The first option entry replaces whatever rows the values held, so the button ends with
    // exactly the given options.
    if (first_use) v.option_rows.clear();
    // A new group row wherever the group changes, as the grid keeps them.
    std::string current;
    bool have_group = false;
    for (const std::string& row : v.option_rows) {
      if (!row.empty() && row[0] == '<') {
        current = GroupName(row);
        have_group = true;
      }
    }
    if (!have_group || current != group) v.option_rows.push_back("<" + group + ">");
    v.option_rows.push_back(label + "~" + adjustment);
    v.options_enabled = true;
  } else if (name == "break") {
    // QUANTITY is the text before the first ":" and must be plain digits. PRICE may carry "$", so
    // "10:$4.50" becomes the row "10~4.50". The price's range is checked by CheckQuantityRows.
    std::size_t colon = text.find(':');
    std::string quantity = colon == std::string::npos ? "" : Trim(text.substr(0, colon));
    std::optional<std::string> price =
        colon == std::string::npos ? std::nullopt : PriceText(text.substr(colon + 1));
    if (!IsWholeNumber(quantity) || !price) return problem_prefix + " is not QUANTITY:PRICE";
    const std::string range = TypedRangeProblem(quantity, kBreakQuantityRange);
    if (!range.empty()) return problem_prefix + ": the quantity " + range;
    if (first_use) v.quantity_rows.clear();
    v.quantity_rows.push_back(quantity + "~" + *price);
    v.quantity_discount = true;
  } else if (name == "message") {
    // An empty prompt switches the message box off.
    v.personal_message = !text.empty();
    v.message_caption = text;
  } else if (name == "message-cols" || name == "message-rows") {
    // After trimming, the text must be plain digits within 0 to 99; the trimmed text is stored.
    if (!IsWholeNumber(Trim(text))) return problem_prefix + " is not a whole number";
    const std::string range = TypedRangeProblem(text, field.range);
    if (!range.empty()) return problem_prefix + " " + range;
    (name == "message-cols" ? v.message_width : v.message_height) = Trim(text);
  } else if (name == "continue") {
    // An empty address switches the custom continue link off.
    v.continue_on = !text.empty();
    v.continue_url = text;
  }
  return {};
}

bool HasQuote(const std::string& text) { return text.find('"') != std::string::npos; }

// The field behind a box the OK checks name.
std::string FieldOfBox(const std::string& box, bool image_button) {
  if (box == "ESku") return "sku";
  if (box == "EDescription") return "description";
  if (box == "EImagePath") return image_button ? "image" : "caption";
  if (box == "EContinueShopping") return "continue";
  if (box == "EPersonalMessage") return "message";
  if (box == "CPrice") return "price";
  if (box == "EFixedQuantity") return "quantity-lock";
  if (box == "gDraw") return "option";
  if (box == "gQty") return "break";
  if (box == "EWeight") return "weight";
  if (box == "EPersonalWidth") return "message-cols";
  if (box == "EPersonalHeight") return "message-rows";
  return box;
}

}  // namespace

const std::vector<PurchaseFieldInfo>& PurchaseFields() { return kFields; }

// The match is exact and case-sensitive; a name not in the table yields the first field.
const PurchaseFieldInfo& PurchaseField(const std::string& name) {
  for (const PurchaseFieldInfo& field : kFields)
    if (name == field.name) return field;
  return kFields.front();
}

// Matches the folded name against each field name. A list field also answers to its name followed
// only by digits: "Option2" and "break10" match, while "price2" and "option2a" do not.
const PurchaseFieldInfo* FindPurchaseField(const std::string& name) {
  std::string folded = FoldCase(name);
  for (const PurchaseFieldInfo& field : kFields) {
    std::string field_name = field.name;
    if (folded == field_name) return &field;
    if (field.kind == Kind::kList && folded.size() > field_name.size() &&
        folded.compare(0, field_name.size(), field_name) == 0 && IsWholeNumber(folded.substr(field_name.size())))
      return &field;
  }
  return nullptr;
}

// The text is trimmed and folded, so " Yes " is on and "OFF" is off. For any other text, false is
// returned and `on` is left untouched.
bool ParseSwitch(const std::string& text, bool& on) {
  std::string t = FoldCase(Trim(text));
  if (t.empty() || t == "yes" || t == "y" || t == "true" || t == "on" || t == "1") {
    on = true;
    return true;
  }
  if (t == "no" || t == "n" || t == "false" || t == "off" || t == "0") {
    on = false;
    return true;
  }
  return false;
}

// Stops at the first problem, with the earlier entries already applied. First use is tracked per
// resolved field, so "option" and "option2" feed one list in entry order, and only the first of
// them clears the old rows.
std::string ApplyPurchaseFields(const std::vector<PurchaseFieldEntry>& entries, PurchaseFormValues& values) {
  bool options_seen = false;
  bool breaks_seen = false;
  for (const PurchaseFieldEntry& entry : entries) {
    const PurchaseFieldInfo* field = FindPurchaseField(entry.name);
    if (!field) return "there is no field named " + Quoted(entry.name);
    bool first_use = false;
    if (std::string(field->name) == "option") {
      first_use = !options_seen;
      options_seen = true;
    } else if (std::string(field->name) == "break") {
      first_use = !breaks_seen;
      breaks_seen = true;
    }
    std::string problem = ApplyOne(*field, entry.text, values, first_use);
    if (!problem.empty()) return problem;
  }
  return {};
}

// Looks for a double quote in the five texts that become attribute values. The picture text is
// named "image" or "caption" by the button's kind. When options are on, each row is checked for a
// quote, "<" or ">": group rows by their name, choice rows by the label before "~".
std::string MarkupProblem(const PurchaseFormValues& v) {
  const std::pair<const char*, const std::string*> texts[] = {
      {"sku", &v.sku},         {"description", &v.description},   {v.image_button ? "image" : "caption", &v.image_path},
      {"message", &v.message_caption}, {"continue", &v.continue_url},
  };
  for (const auto& [name, text] : texts)
    if (HasQuote(*text)) return std::string(name) + ": a double quote would end the button's field early";
  if (v.options_enabled) {
    for (const std::string& row : v.option_rows) {
      std::string label = row.empty() || row[0] == '<' ? GroupName(row) : row.substr(0, row.find('~'));
      if (HasQuote(label) || label.find_first_of("<>") != std::string::npos)
        return "option: " + Quoted(label) + " holds a character (\" < >) the option list cannot carry";
    }
  }
  return {};
}

PurchaseBuild BuildPurchaseButton(const std::string& html, const std::string& account, const std::string& page,
                                  const std::vector<PurchaseFieldEntry>& entries) {
  PurchaseBuild build;
  // An empty `html` starts from the account's skeleton form, which is then edited like any button.
  std::string text = html.empty() ? SkeletonForm(account) : html;
  PurchaseButton button(text, page);
  // Starting from the read button, the entries change only the fields they name.
  PurchaseFormValues values = FormValuesFromButton(button);
  build.problem = ApplyPurchaseFields(entries, values);
  if (build.problem.empty()) build.problem = MarkupProblem(values);
  if (build.problem.empty()) {
    PurchaseFormProblem check = CheckPurchaseForm(values);
    // The dialog's message gets the field name as its prefix in place of the box name, for example
    // "price: ..." for CPrice.
    if (!check.message.empty()) build.problem = FieldOfBox(check.focus, values.image_button) + ": " + check.message;
  }
  if (build.problem.empty()) build.problem = ReadBackFormValues(values, button);
  if (!build.problem.empty()) return build;
  // `text` is handed to the writer and afterwards taken as the new HTML; when the writer returns
  // false, the fixed stored-key message becomes the problem.
  if (!WritePurchaseButton(button, text)) {
    build.problem = kStoredKeyUnusableMessage;
    return build;
  }
  build.html = text;
  return build;
}

}  // namespace quillcart
