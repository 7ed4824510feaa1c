/*
 * Reads a purchase button's HTML back into the PurchaseButton model. ReadPurchaseButton wraps
 * ReadPurchaseSteps so that any exception becomes a message box. The steps reset the model and
 * fetch the stored private key when the HTML mentions zovkey. They then scan the first form and
 * walk all of its descendants, choosing each field by its name attribute with digits removed and
 * letter case folded. Protected fields go through DecipherField with that key. Option fields
 * become drop-down or radio options, depending on whether the element is a select.
 */
#include "storefront/purchase_reader.h"

#include <exception>
#include <string_view>

#include "services/number_formats.h"
#include "services/prompts.h"
#include "services/text_ops.h"
#include "storefront/button_input.h"
#include "storefront/field_protection.h"
#include "storefront/html_scanner.h"
#include "storefront/tag_editing.h"

namespace quillcart {
namespace {

double FieldNumber(const std::string& text) { return TextToFloat(text); }

// Tag t's name equals `lower` (lower case), letter case ignored.
bool IsTagNamed(const oxmHTML& scanner, int t, std::string_view lower) {
  const TagRecord* tag = scanner.Tag(t);
  // Only the tag's name is folded, so `lower` must already be lower case. The length check comes
  // first, so the loop never reads past the end of either name.
  if (!tag || tag->name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (FoldCase(tag->name[i]) != lower[i]) return false;
  }
  return true;
}

void ReadOption(PurchaseButton& b, const std::string& group, const std::string& value,
                const std::string& key) {
  // Options past kMaxOptions are dropped silently. The deciphered value holds the adjustment at
  // split index 0 and the label at index 1, which is the layout the writer's FormatOptionValue
  // produces.
  if (b.option_count >= kMaxOptions) return;
  const std::string v = DecipherField(value, key);
  b.AddOption(group, SplitField(v, 1), TextToFloat(SplitField(v, 0)));
}

void ReadPurchaseSteps(PurchaseButton& b, const std::string& html) {
  b.Reset();
  std::string key;
  // The key is only looked up when "zovkey" appears somewhere in the HTML, in any case. Otherwise
  // `key` stays empty, and that empty key is what every deciphered field below is passed.
  if (FindIgnoreCase(html, "zovkey") != std::string::npos) {
    key = StoredPrivateKey();
    if (key.empty()) {
      ShowMessage("Error", "This button is encrypted and we do not have the encryption key.",
                  PromptIcon::kError);
      return;
    }
  }
  std::string w = html + " ";
  BlankComments(w);
  oxmHTML scanner;
  scanner.Load(w);
  // Only the first form is read; -1 means the HTML has none.
  const int form = scanner.FindTag("form");
  if (form == -1) {
    ShowMessage("Testing", "Didn't find Form");
    return;
  }
  auto value_of = [&](int t) { return scanner.AttributeValue(t, "value"); };
  auto deciphered = [&](int t) { return DecipherField(value_of(t), key); };

  // NextDescendant visits nested elements, not just direct children. That is how fields inside the
  // option and personal tables the writer inserts are reached.
  for (int t = scanner.FirstChild(form); t != -1; t = scanner.NextDescendant(form, t)) {
    // Stripping digits lets the numbered groups zov_prodoptions0, zov_prodoptions2 and so on share
    // one branch. Folding lets "checkoutTarget", as the writer sets it, match "checkouttarget".
    const std::string name =
        FoldCase(StripCharacters(scanner.AttributeValue(t, "name"), "0123456789"));
    if (name == "additem") {
      const ButtonInput input = InputAt(scanner, t);
      b.image_button = input.image;
      b.caption = input.caption;
      b.image_height = input.height;
      b.image_width = input.width;
    } else if (name == "sku") {
      b.sku = deciphered(t);
    } else if (name == "price") {
      // The writer stores the price with a leading "$", so that sign is removed before the number
      // is read.
      b.price = FieldNumber(StripCharacters(deciphered(t), "$"));
    } else if (name == "description") {
      b.description = deciphered(t);
    } else if (name == "weight") {
      b.weight = FieldNumber(deciphered(t));
    } else if (name == "ship_free") {
      b.free_shipping = deciphered(t) == "yes";
    } else if (name == "quantity_lock") {
      b.quantity_lock = FieldNumber(deciphered(t));
    } else if (name == "zov_minimumquantity") {
      b.no_minimums = deciphered(t) == "yes";
    } else if (name == "taxable") {
      b.taxable = deciphered(t) != "no";
    } else if (name == "zov_quantity_input") {
      b.quantity_box = true;
    } else if (name.compare(0, 15, "zov_prodoptions") == 0) {
      const std::string group = scanner.AttributeValue(t, "rname");
      if (IsTagNamed(scanner, t, "select")) {
        b.option_style = kOptionDropDown;
        // Starting at NextDescendant(t, t) walks only the select's own descendants, and the walk
        // ends once the option limit is reached.
        for (int c = scanner.NextDescendant(t, t); c != -1 && b.option_count < kMaxOptions;
             c = scanner.NextDescendant(t, c)) {
          if (IsTagNamed(scanner, c, "option")) ReadOption(b, group, value_of(c), key);
        }
      } else {
        // The style follows the last option element seen. One radio input yields exactly one
        // option.
        b.option_style = kOptionRadio;
        ReadOption(b, group, value_of(t), key);
      }
    } else if (name == "zov_no_shopping_cart") {
      // The fields from here on are read without deciphering, because the writer sets them with
      // its plain setter rather than the protected one.
      b.no_shopping_cart = value_of(t) == "yes";
    } else if (name == "quantity") {
      // The mere presence of a "quantity" field turns the quantity discount on.
      b.quantity_discount = true;
      b.quantity_discounts = deciphered(t);
    } else if (name == "checkouttarget") {
      b.checkout_target = FoldCase(value_of(t));
    } else if (name == "personalize") {
      b.personal_message = value_of(t);
      b.message_columns = TextToInt(scanner.AttributeValue(t, "cols"));
      b.message_rows = TextToInt(scanner.AttributeValue(t, "rows"));
    } else if (name == "continue_shopping") {
      b.continue_shopping = value_of(t);
    } else if (name == "zov_disallowfractionalquantity") {
      b.whole_quantities_only = value_of(t) == "yes";
    }
  }
}

}  // namespace

// Nothing escapes to the caller. Whatever fields were assigned before a throw stay in the model.
void ReadPurchaseButton(PurchaseButton& button, const std::string& html) {
  try {
    ReadPurchaseSteps(button, html);
  } catch (const std::exception& e) {
    ShowMessage("Testing", e.what());
  } catch (...) {
    ShowMessage("Testing", "Unknown failure while reading the button.");
  }
}

}  // namespace quillcart
