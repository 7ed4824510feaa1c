#pragma once

// The purchase button writer: brings button HTML in line with the model field
// by field (storefront/tag_editing.h), so that designer markup around and
// inside the form survives an edit. Problems are reported by message boxes
// through the prompt layer (services/prompts.h); no function here throws to
// its caller.

#include <string>

#include "storefront/button_context.h"
#include "storefront/purchase_button.h"

namespace quillcart {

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

// Reads the context of a purchase button from the store (nCGIPath,
// CurrentCompany, the account, Security, EncryptionKey). The key is the
// merchant's private key when the account's Security value asks for
// protected fields. False when it asks for them but the stored key fails its
// check (EncryptionKeyCheck: the key was stored on another computer); the
// context then holds no key.
bool ReadPurchaseWriteContext(ButtonWriteContext& context);

// Brings `html` in line with `button` as `context` says, field by field,
// enciphering the protected fields when the context holds a key. Reads
// nothing from the store. A step that fails shows its message and is
// skipped; the edits made so far stay. Never throws.
void WritePurchaseButton(const PurchaseButton& button, std::string& html, const ButtonWriteContext& context);

// The same with the context read from the store. When protection is on but
// the stored private key fails its check, nothing is written:
// kStoredKeyUnusableMessage is shown (caption "Security Warning"), `html`
// stays as it was and the result is false. Never throws.
inline constexpr const char* kStoredKeyUnusableMessage =
    "The private key kept on this computer cannot be read here: it was stored on another computer, or this "
    "computer's identity has changed. The button was not changed. Open Security Settings again to fetch and "
    "store your private key anew.";
bool WritePurchaseButton(const PurchaseButton& button, std::string& html);

// The alt text of an image purchase button: the description, or the button's
// own caption "Add to Shopping Cart" when there is none.
std::string PurchaseImageAlt(const PurchaseButton& button);

}  // namespace quillcart
