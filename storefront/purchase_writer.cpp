/*
 * Brings existing purchase button HTML in line with a PurchaseButton by editing each named field
 * in place. The context gives the endpoint, company, account and optional key, and
 * ReadPurchaseWriteContext fills it from the store. With a key, protected fields are enciphered
 * while a running sum builds up, and that sum is then written enciphered as zovkey. The personal
 * table and the option table are removed and rebuilt before the end of the form on every write, so
 * repeated writes do not pile up copies. FieldBreakingMarkup lets callers reject text that would
 * break the unescaped attributes before writing.
 */
#include "storefront/purchase_writer.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "services/button_check.h"
#include "services/encodings.h"
#include "services/number_formats.h"
#include "services/prompts.h"
#include "services/store.h"
#include "storefront/field_protection.h"
#include "storefront/tag_editing.h"

namespace quillcart {
namespace {

constexpr std::size_t kNpos = std::string::npos;
const char* const kCrLf = "\r\n";

std::string YesNo(bool on) { return on ? "yes" : "no"; }

// These three pieces are the exact layout that WrittenPersonalTableLength matches, so any change
// must be made in both places.
constexpr std::string_view kPersonalTableStart = "<table name=\"personaltable\"><tr><td valign=\"top\">";
constexpr std::string_view kPersonalBoxStart = "</td><td><textarea name=\"personalize\" value=\"";
constexpr std::string_view kPersonalTableEnd = "\"></textarea></td></tr></table>";

// The message is written twice: once as the caption cell text and once as the textarea's value
// attribute.
std::string PersonalTable(const std::string& message, const std::string& columns, const std::string& rows) {
  return std::string(kPersonalTableStart) + message + std::string(kPersonalBoxStart) + message + "\" cols=\"" +
         columns + "\" rows=\"" + rows + std::string(kPersonalTableEnd);
}

// The length of an optional "-" and decimal digits at `at`.
std::size_t IntegerLength(std::string_view text, std::size_t at) {
  // This returns the index just past the digits, not a count, and callers use it as a position.
  // For "40\"" starting at 0 it returns 2. It returns `at` unchanged when there are no digits.
  std::size_t end = at;
  if (end < text.size() && text[end] == '-') ++end;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end;
}

// The length of the personal message table exactly as the writer builds it,
// when `text` begins with one: the message stands in it twice, so the
// message is whatever makes both copies and the fixed markup agree. 0 when
// the text holds no such table.
std::size_t WrittenPersonalTableLength(std::string_view text) {
  if (!text.starts_with(kPersonalTableStart)) return 0;
  const std::string_view rest = text.substr(kPersonalTableStart.size());
  // Each occurrence of the box markup is tried as the split point, because the message itself may
  // contain that markup. For message "Hi", rest begins "Hi</td><td><textarea…": the first split
  // gives "Hi", the copy after it matches, and cols, rows and the closing markup follow.
  for (std::size_t box = rest.find(kPersonalBoxStart); box != std::string_view::npos;
       box = rest.find(kPersonalBoxStart, box + 1)) {
    const std::string_view message = rest.substr(0, box);
    std::size_t at = box + kPersonalBoxStart.size();
    // The text after the box start must repeat the candidate message; if it does not, the next
    // occurrence is tried.
    if (rest.substr(at, message.size()) != message) continue;
    at += message.size();
    constexpr std::string_view kColumns = "\" cols=\"";
    constexpr std::string_view kRows = "\" rows=\"";
    if (rest.substr(at, kColumns.size()) != kColumns) continue;
    std::size_t end = IntegerLength(rest, at + kColumns.size());
    if (rest.substr(end, kRows.size()) != kRows) continue;
    end = IntegerLength(rest, end + kRows.size());
    if (rest.substr(end, kPersonalTableEnd.size()) != kPersonalTableEnd) continue;
    // Measured from the table's start: the fixed opening, the offset within `rest` that `end`
    // reaches, and the closing markup.
    return kPersonalTableStart.size() + end + kPersonalTableEnd.size();
  }
  return 0;
}

// The personal message table the writer put in goes whole, whatever its
// message holds ("</table>" included); a table that an editor has reshaped
// is removed as any named table is.
void RemovePersonalTable(std::string& html) {
  // The marker includes the closing quote, so the name must end exactly at "personaltable". It is
  // found in any letter case.
  const std::string marker = "personaltable\"";
  std::size_t at = FindIgnoreCase(html, marker);
  // The check `at > 0` is needed because the search for '<' starts at at - 1.
  if (at != kNpos && at > 0) {
    std::size_t open = html.rfind('<', at - 1);
    if (open != kNpos) {
      if (std::size_t length = WrittenPersonalTableLength(std::string_view(html).substr(open))) {
        // The erase also covers any line breaks that SkipLineBreaks finds after the table.
        html.erase(open, SkipLineBreaks(html, open + length) - open);
        return;
      }
    }
  }
  // Reached when there is no table, or when its markup no longer matches the written form exactly.
  RemoveNamedTable(html, marker);
}

}  // namespace

std::string SkeletonForm(const std::string& account_number) {
  // The stored values come back in the order asked for: [0] is nCGIPath and [1] is CurrentCompany.
  // Both are inserted into attributes unescaped.
  const std::vector<std::string> stored = ReadRegistryTexts(kMachineRoot, kProductKeyPath, {"nCGIPath", "CurrentCompany"});
  return "<form method=\"POST\" action=\"" + stored[0] + "\">\n" +
         "<input type=\"hidden\" value=\"" + stored[1] +
         "\" name=\"merchantname\">\n" + "<input type=\"hidden\" value=\"" + account_number +
         "\" name=\"merchant\"></form>";
}

std::string FieldBreakingMarkup(const PurchaseButton& b) {
  auto has_quote = [](const std::string& text) { return text.find('"') != kNpos; };
  // The fields are checked in this order, so the first offending field in this list is the one
  // named.
  const std::pair<const char*, const std::string*> texts[] = {
      {"Caption or Picture", &b.caption},
      {"Product Identifier (SKU)", &b.sku},
      {"Line Description", &b.description},
      {"Personal Message Caption", &b.personal_message},
      {"Continue Shopping Link URL", &b.continue_shopping},
      {"Quantity Discount", &b.quantity_discounts},
  };
  for (const auto& [field, text] : texts) {
    if (has_quote(*text)) return field;
  }
  // The count is clamped to 0..kMaxOptions, so a negative or oversized option_count never indexes
  // outside `options`. Labels also may not hold ";" because the reader splits option values.
  for (int i = 0; i < std::min(std::max(b.option_count, 0), kMaxOptions); ++i) {
    const PurchaseOption& option = b.options[static_cast<std::size_t>(i)];
    if (has_quote(option.group)) return "Option Group";
    if (has_quote(option.label) || option.label.find(';') != kNpos) return "Option Label";
  }
  return std::string();
}

std::string BreaksMarkupMessage(const std::string& field) {
  // Option labels get their own wording, because they are the one field that also rejects ";".
  if (field == "Option Label") return "An Option Label may not hold a double quote (\") or a \";\".";
  return "The " + field + " may not hold a double quote (\").";
}

std::string PurchaseImageAlt(const PurchaseButton& button) {
  return button.description.empty() ? std::string("Add to Shopping Cart") : button.description;
}

namespace {

// Builds the option table. `g` numbers the groups 0, 2, 4…, and the reader strips those digits
// again. `k` numbers the options within a group from 1. For groups A, A, B, the values get k = 1,
// 2, then 1 again, with names zov_prodoptions0 and zov_prodoptions2. Only neighbouring entries
// with equal groups share a row.
std::string BuildOptionTable(const PurchaseButton& button, const std::string& key) {
  const bool drop_down = button.option_style == kOptionDropDown;
  std::string t = kCrLf;
  t += "<table name=\"OptionTable\">";
  int g = 0;
  int k = 0;
  const int count = std::min(std::max(button.option_count, 0), kMaxOptions);
  for (int i = 0; i < count; ++i) {
    const PurchaseOption& option = button.options[static_cast<std::size_t>(i)];
    // The first entry always opens a row, with an empty group name when it
    // has none: options outside a list would show as plain text and post
    // nothing.
    if (i == 0 || option.group != button.options[static_cast<std::size_t>(i - 1)].group) {
      if (i != 0) {
        if (drop_down) t += "</select></td>";
        t += "</tr>";
        t += kCrLf;
        k = 0;
        g += 2;
      }
      t += "<tr>";
      t += kCrLf;
      t += "<td>" + option.group + " &nbsp; </td>" + kCrLf;
      if (drop_down) {
        t += "<td><select size=\"1\" name=\"zov_prodoptions" + std::to_string(g) + "\" rname=\"" +
             option.group + "\">" + kCrLf;
      }
      ++k;
    }
    // Option values are enciphered with a throwaway sum, so they add nothing to the zovkey sum.
    std::string v = FormatOptionValue(option.adjustment, option.label, k);
    if (!key.empty()) {
      uint32_t unused = 0;
      EncipherField(v, key, unused);
    }
    if (drop_down) {
      t += "<option value=\"" + v + "\">" + option.label + "</option>" + kCrLf;
    } else {
      t += "<td><input type=\"radio\" name=\"zov_prodoptions" + std::to_string(g) +
           "\" rname=\"" + option.group + "\" value=\"" + v + "\">" + option.label + "</td>" +
           kCrLf;
    }
    ++k;
  }
  // Only the last group's select is still open after the loop; the final "</tr></table>" closes
  // its row.
  if (drop_down) {
    t += "</select></td>";
    t += kCrLf;
  }
  t += "</tr></table>";
  t += kCrLf;
  return t;
}

void WritePurchaseSteps(const PurchaseButton& b, std::string& h, const ButtonWriteContext& context) {
  const std::string& key = context.key;
  uint32_t sum = 0;
  // `set` writes a value as it is. `set_protected` enciphers it first when there is a key, adding
  // to `sum` for each protected field in the order they are written below.
  auto set = [&](const char* name, const std::string& value) { SetTagValue(h, name, value); };
  auto set_protected = [&](const char* name, std::string value) {
    if (!key.empty()) EncipherField(value, key, sum);
    SetTagValue(h, name, value);
  };

  // The form's action is pointed at the context's endpoint first.
  SetFormTarget(h, context.endpoint);

  if (b.image_button) {
    set("additem", "Add to Shopping Cart");
    SetTagAttribute(h, "additem", "type", "image");
    SetTagAttribute(h, "additem", "src", b.caption);
    // A zero width or height writes nothing, so any width or height already in the markup stays.
    if (b.image_width != 0) SetTagAttribute(h, "additem", "width", std::to_string(b.image_width));
    if (b.image_height != 0)
      SetTagAttribute(h, "additem", "height", std::to_string(b.image_height));
    SetTagAttribute(h, "additem", "alt", PurchaseImageAlt(b));
  } else {
    set("additem", b.caption);
    // Picture attributes left by an earlier image button (src, width, height, alt) are not removed
    // here.
    SetTagAttribute(h, "additem", "type", "submit");
  }

  set_protected("sku", b.sku);
  // The price gets a "$" prefix, which the reader strips again.
  set_protected("price", "$" + FormatGeneralNumber(b.price));
  set_protected("description", b.description);
  set_protected("weight", FormatGeneralNumber(b.weight));
  set_protected("ship_free", YesNo(b.free_shipping));

  if (b.quantity_box) {
    const std::string copy = WorkingCopy(h);
    // LocateTag gives 0 when the field is absent. Otherwise its positions count from 1, hence the
    // insert at button_at - 1.
    if (LocateTag(copy, "zov_quantity_input") == 0) {
      // Directly before the button input, found as every field is.
      const int button_at = LocateTag(copy, "additem");
      if (button_at != 0) {
        h.insert(static_cast<std::size_t>(button_at - 1),
                 "<input type=\"text\" name=\"zov_quantity_input\" size=\"4\" value=\"1\"> &nbsp;");
      }
    }
  } else {
    // The box went in with a spacer behind it; it leaves with it, or every
    // on and off would leave one more spacer in the page.
    static const std::string kSpacer = " &nbsp;";
    // RemoveTag reports where the tag stood, which is where its spacer would now begin.
    std::size_t at = RemoveTag(h, "zov_quantity_input");
    if (at != kNpos && h.compare(at, kSpacer.size(), kSpacer) == 0) h.erase(at, kSpacer.size());
  }

  // A quantity_lock of -1 means no lock, so the field is removed.
  if (b.quantity_lock != -1) {
    set_protected("quantity_lock", FormatGeneralNumber(b.quantity_lock));
  } else {
    RemoveTag(h, "quantity_lock");
  }
  set_protected("zov_minimumquantity", YesNo(b.no_minimums));
  set_protected("taxable", YesNo(b.taxable));
  set("merchantname", context.company);
  set("merchant", context.account);
  set("zov_no_shopping_cart", YesNo(b.no_shopping_cart));
  // The discount text is stored under the field name "quantity", which the reader takes as turning
  // the discount on.
  if (b.quantity_discount) {
    set_protected("quantity", b.quantity_discounts);
  } else {
    RemoveTag(h, "quantity");
  }
  if (b.whole_quantities_only) {
    set("zov_disallowfractionalquantity", "yes");
  } else {
    RemoveTag(h, "zov_disallowfractionalquantity");
  }

  // The sum of the protected fields is itself enciphered with a separate, discarded sum and stored
  // as zovkey. Without a key, zovkey is removed, so the reader will not ask for one.
  if (!key.empty()) {
    std::string bytes = ProtectionSumText(sum);
    uint32_t unused = 0;
    EncipherField(bytes, key, unused);
    set("zovkey", bytes);
  } else {
    RemoveTag(h, "zovkey");
  }

  // Only "new" and "parent" are kept; any other target removes the field.
  if (b.checkout_target == "new" || b.checkout_target == "parent") {
    set("checkoutTarget", b.checkout_target);
  } else {
    RemoveTag(h, "checkouttarget");
  }
  if (!b.continue_shopping.empty()) {
    set("continue_shopping", b.continue_shopping);
  } else {
    RemoveTag(h, "continue_shopping");
  }

  // The table is always removed first, so clearing the message removes it and a changed message
  // replaces it.
  RemovePersonalTable(h);
  if (!b.personal_message.empty()) {
    std::string table = PersonalTable(b.personal_message, std::to_string(b.message_columns),
                                      std::to_string(b.message_rows));
    std::size_t form_end = FindFormEnd(WorkingCopy(h));
    if (form_end != kNpos) h.insert(form_end, table);
  }

  // The old option table and any loose option elements go before the rebuild. Unlike the personal
  // table, a missing form end is reported here.
  RemoveNamedTable(h, "optiontable\"", true);
  SweepOptionElements(h);
  if (b.option_count != 0) {
    std::string table = BuildOptionTable(b, key);
    std::size_t form_end = FindFormEnd(WorkingCopy(h));
    if (form_end != kNpos) {
      h.insert(form_end, table);
    } else {
      ShowMessage("Testing", "Could not find the end of the form.");
    }
  }
}

}  // namespace

bool ReadPurchaseWriteContext(ButtonWriteContext& context) {
  // Indexes 0–2 are product values (endpoint, company, account), and 3–5 are account values
  // (Security, key, key check), in the order asked for.
  const std::vector<std::string> stored =
      ReadProductAndAccountValues({"nCGIPath", "CurrentCompany", "CurrentSerial"},
                                  {kSecurityValueName, kEncryptionKeyValueName, kEncryptionKeyCheckValueName});
  context.endpoint = stored[0];
  context.company = stored[1];
  context.account = stored[2];
  context.key.clear();
  // Only "encrypt" and "force" turn protection on. Any other Security value gives a context with
  // an empty key and returns true.
  const bool protection = stored[3] == "encrypt" || stored[3] == "force";
  if (!protection) return true;
  // A key stored on another computer decodes to other bytes here; buttons
  // enciphered with them could never be read by the service.
  if (!StoredKeyCheckHolds(stored[4], stored[5])) return false;
  context.key = DecodeStoredKey(stored[4]);
  return true;
}

void WritePurchaseButton(const PurchaseButton& button, std::string& html, const ButtonWriteContext& context) {
  try {
    // Edits made before a throw stay in `html`.
    WritePurchaseSteps(button, html, context);
  } catch (const std::exception& e) {
    ShowMessage("Testing", e.what());
  } catch (...) {
    ShowMessage("Testing", "Unknown failure while writing the button.");
  }
}

bool WritePurchaseButton(const PurchaseButton& button, std::string& html) {
  ButtonWriteContext context;
  // A failed key check returns before any edit, so `html` is untouched.
  if (!ReadPurchaseWriteContext(context)) {
    ShowMessage("Security Warning", kStoredKeyUnusableMessage);
    return false;
  }
  WritePurchaseButton(button, html, context);
  return true;
}

}  // namespace quillcart
