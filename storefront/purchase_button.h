#pragma once

// The purchase button: its model, the element-editing operations that bring
// button HTML in line with a model field by field (so designer markup around
// and inside the form survives an edit), the writer and the reader.
//
// HTML is edited in place as text; nothing is rebuilt from a tree. Texts are
// Windows-1252 bytes. Positions are 1-based. Problems are reported by
// message boxes through the prompt layer (services/prompts.h), owned by
// MessageOwnerWindow(); no function here throws to its caller.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillcart {

inline constexpr int kMaxOptions = 500;

// One choice of a product option. Entries of one group are consecutive; a
// new group starts wherever the group differs from the entry before.
struct PurchaseOption {
  std::string group;   // the group's name, for example a size
  std::string label;   // the choice shown to the shopper
  double adjustment = 0;  // added to the price; may be negative
};

// Option styles.
inline constexpr int kOptionDropDown = 0;  // each group is a drop-down list
inline constexpr int kOptionRadio = 1;     // each group is a row of radio buttons

// The purchase button model: a plain record, filled by the reader or the
// dialog, read by the writer. It owns all its texts.
struct PurchaseButton {
  // Defaults (Reset) with an empty page location.
  PurchaseButton() = default;

  // Empties the texts, keeps `page_location` and reads `html` into the model
  // (ReadPurchaseButton, which may show a message).
  PurchaseButton(const std::string& html, const std::string& page_location);

  // Back to the defaults; the page location stays.
  void Reset();

  // Appends an option; false (and nothing added) when kMaxOptions are in use.
  bool AddOption(const std::string& group, const std::string& label, double adjustment);

  std::string sku;                 // field sku
  std::string description;         // field description
  std::string quantity_discounts;  // value of field quantity, e.g. "10-4.50;25-4.00;"
  std::string caption;             // form button caption, or image path/URL
  std::string checkout_target;     // "new", "parent" or empty
  std::string personal_message;    // prompt of the message box; empty: no box
  std::string continue_shopping;   // continue-shopping URL; empty: the default
  std::string page_location;       // location of the page being edited (dialog only)
  double price = 0;
  double weight = 0;
  double quantity_lock = -1;       // exactly -1: no lock
  int32_t image_width = 0;         // 0: none
  int32_t image_height = 0;        // 0: none
  int32_t message_columns = 0;
  int32_t message_rows = 0;
  bool taxable = true;
  bool free_shipping = false;
  bool no_shopping_cart = false;
  bool image_button = false;
  bool quantity_box = false;
  bool no_minimums = false;
  bool whole_quantities_only = false;
  bool quantity_discount = false;  // the field quantity is present
  std::array<PurchaseOption, kMaxOptions> options{};
  int32_t option_count = 0;        // entries in use, 0 to kMaxOptions
  int32_t option_style = kOptionDropDown;
};

// ---- Formats -------------------------------------------------------------

// The general number format of prices, weights, locks and adjustments: the
// shortest form with at most 15 significant digits, no trailing zeros, fixed
// notation when the value has at most 15 digits before the separator and is
// at least 0.00001 in size, otherwise scientific ("1E-6", "1.5E20"). The
// separator is ".".
std::string FormatGeneralNumber(double value);

// The value of an option element: "+" when the adjustment is above 0, the
// adjustment, ";", the label, ";", the position within its group (from 1).
// Example: "+2;Large;3".
std::string FormatOptionValue(double adjustment, const std::string& label, int position);

// The i-th (from 0) ";"-separated field of `text`; empty when there are
// fewer than i separators.
std::string SplitField(const std::string& text, int i);

// One quantity discount break: from this quantity on, this unit price. Both
// are kept as the texts the merchant typed.
struct QuantityBreak {
  std::string quantity;
  std::string price;
};

// "quantity-price;" for each break in order, e.g. "10-4.50;25-4.00;".
std::string FormatQuantityBreaks(const std::vector<QuantityBreak>& breaks);

// The reverse: characters before a "-" form the quantity, those after it the
// price, and each ";" ends a break; characters after the last ";" are
// dropped.
std::vector<QuantityBreak> ParseQuantityBreaks(const std::string& text);

// ---- Element editing -----------------------------------------------------

// In place: every character from the "<" of a "<!--" through the first "-"
// of the next "-->" after it becomes "0" (an unterminated comment is blanked
// to the end). Positions do not move.
void BlankComments(std::string& text);

// The 1-based position of the "<" of the first form control (input,
// select, textarea, button) in `copy` (lower case, comments blanked) whose
// name attribute, without its digits, is `field`: the reader's rule, so
// additem3 and Price2 are the button and the price. Markup that merely
// carries the word as another attribute's value (<span class="price">, an
// option group called "Quantity") is never taken for the field. 0 when none.
int LocateTag(const std::string& copy, const std::string& field);

// Gives attribute `attribute` the value `value` in the field `identifier`
// (found as LocateTag finds it); inserts
// <input type="hidden" name="identifier" attribute="value"> before the first
// </form> end tag when there is no such field (nothing without one); for the
// attribute "type" the new input is <input type="value" name="identifier">,
// never an input with two types. Does
// nothing when `identifier` or `value` is empty. The attribute is matched by
// its name among the tag's attributes; a new one goes before the tag's ">"
// (or its "/>"). Shows "Hit Invalid HTML" (the field's tag has no ">") or
// "HTML Tag does not have proper = sign" (the attribute has no value), both
// with caption "Error", and leaves the HTML as it was.
void SetTagAttribute(std::string& html, const std::string& identifier,
                     const std::string& attribute, const std::string& value);

// The form attributes on the first form start tag: method "POST" unless it
// already posts, and `action` (not when empty). Nothing without a form tag.
void SetFormTarget(std::string& html, const std::string& action);

// The 0-based position of the first end tag </name> (letter case ignored,
// the name not running on: </tablex> is not </table>) at or after `from`.
std::size_t FindEndTag(const std::string& text, const std::string& name, std::size_t from = 0);
std::size_t FindFormEnd(const std::string& text, std::size_t from = 0);

// The alt text of an image purchase button: the description, or the button's
// own caption "Add to Shopping Cart" when there is none.
std::string PurchaseImageAlt(const PurchaseButton& button);

// SetTagAttribute(html, identifier, "value", value).
void SetTagValue(std::string& html, const std::string& identifier, const std::string& value);

// Deletes the field `identifier` (found as LocateTag finds it) with the line
// breaks after it.
// Returns where the tag stood, or std::string::npos (and changes nothing)
// when no tag carries it.
std::size_t RemoveTag(std::string& html, const std::string& identifier);

// Deletes the table whose name is given by `marker` (the name followed by
// its closing quote, e.g. `optiontable"`), through its "</table>" and the
// line breaks after it. Nothing when the marker is absent; a message
// (caption "Testing") when the table is incomplete, which is then kept. The
// end is the table's end tag, not the letters "/table" in a label. With
// `with_leading_line_break` a CR LF right before the table goes too.
void RemoveNamedTable(std::string& html, const std::string& marker,
                      bool with_leading_line_break = false);

// Deletes option elements (zov_prodoptions...) of earlier layouts that stand
// outside an option table, with everything between them.
void SweepOptionElements(std::string& html);

// Protects one field value with `key` (not empty): an empty value stays
// as it is; otherwise `sum` grows by the value's CRC-32 (wrapping) and the
// value becomes "~" + Encode64(Rc4Text(key, value)).
void EncipherField(std::string& value, const std::string& key, uint32_t& sum);

// The reverse for one value: with a key and a leading "~" the deciphered
// text, otherwise the value as it stands.
std::string DecipherField(const std::string& value, const std::string& key);

// The merchant's private key: the account value EncryptionKey, decoded;
// empty when none is stored.
std::string StoredPrivateKey();

// ---- Writer and reader ---------------------------------------------------

// Values are written into double-quoted attributes unescaped, and option
// values are split at ";" when read: the name of the first field of `button`
// whose text would break the written HTML or not read back (as the dialog
// labels it, e.g. "Line Description"), or the empty text.
std::string FieldBreakingMarkup(const PurchaseButton& button);

// The warning for such a field.
std::string BreaksMarkupMessage(const std::string& field);

// The new-button skeleton every button dialog starts from: the form posting
// to nCGIPath with the merchantname and merchant fields (`account_number`).
std::string SkeletonForm(const std::string& account_number);

// Brings `html` in line with `button`, field by field, enciphering the
// protected fields when the account's Security value asks for it. Reads the
// store (nCGIPath, CurrentCompany, the account, Security, EncryptionKey).
// A step that fails shows its message and is skipped; the edits made so far
// stay. When protection is on but the stored private key fails its check
// (EncryptionKeyCheck: the key was stored on another computer), nothing is
// written: kStoredKeyUnusableMessage is shown (caption "Security Warning"),
// `html` stays as it was and the result is false. Never throws.
inline constexpr const char* kStoredKeyUnusableMessage =
    "The private key kept on this computer cannot be read here: it was stored on another computer, or this "
    "computer's identity has changed. The button was not changed. Open Security Settings again to fetch and "
    "store your private key anew.";
bool WritePurchaseButton(const PurchaseButton& button, std::string& html);

// Resets `button` (the page location stays) and fills it from the fields of
// the first form of `html`, deciphering protected values. Shows "This button
// is encrypted and we do not have the encryption key." (caption "Error") or
// "Didn't find Form" (caption "Testing") and leaves the defaults when it
// cannot read. A price, weight or quantity lock that is not a number reads
// as 0. Never throws.
void ReadPurchaseButton(PurchaseButton& button, const std::string& html);

}  // namespace quillcart
