#pragma once

// The checkout page generator: the page on which a shopper gives the billing
// and shipping addresses and the payment details. The page is a function of
// the options chosen in TCheckoutForm, of the editor that receives it and of
// the merchant account; nothing in it is escaped, the texts are written as
// they are. Texts are Windows-1252.

#include <array>
#include <cstddef>
#include <string>

#include "services/endpoints.h"

namespace quillcart {

// The boxes that make fields required, in the dialog's order: CheckBox8 to
// CheckBox19, then the electronic check box CheckBox20.
enum RequiredField : int {
  kBillName,
  kBillCompany,
  kBillAddress,  // billadd1, billcity, billstate, billzip
  kBillPhone,
  kBillEmail,
  kShipName,
  kShipCompany,
  kShipAddress,  // shipadd1, shipcity, shipstate, shipzip
  kShipPhone,
  kPaymentTypeRequired,
  kCardNumber,
  kCardExpiration,
  kElectronicCheckFields,  // ACCTNO, ABACODE, BANKNAME
  kRequiredFieldCount
};

// The payment types offered, CheckBox1 to CheckBox7, in the list's order.
enum PaymentType : int {
  kVisa,
  kMasterCard,
  kDiscover,
  kAmericanExpress,
  kDiners,
  kCarteBlanche,
  kElectronicCheck,  // also brings the three bank rows
  kPaymentTypeCount
};

// One check box of the dialog: its control name, caption and help number
// (0 for none).
struct CheckoutBox {
  const char* control;
  const char* caption;
  int help_number;
};

extern const std::array<CheckoutBox, kRequiredFieldCount> kRequiredFieldBoxes;
extern const std::array<CheckoutBox, kPaymentTypeCount> kPaymentTypeBoxes;

// The buffer the callers give CreateCheckoutForm for a new page.
inline constexpr std::size_t kNewCheckoutPageBufferSize = 100000;

inline constexpr const char* kDefaultConfirmCaption = "Proceed With Checkout";
inline constexpr int kConfirmCaptionMaxLength = 80;

// The choices of the dialog; the defaults are those it shows at start.
struct CheckoutOptions {
  std::string confirm_caption = kDefaultConfirmCaption;
  bool international = false;
  // Everything required but the electronic check fields.
  std::array<bool, kRequiredFieldCount> required{true, true, true, true, true, true, true,
                                                 true, true, true, true, true, false};
  // Every card; the electronic check only with AuthorizeNet processing.
  std::array<bool, kPaymentTypeCount> payments{true, true, true, true, true, true, false};
};

// The merchant values the page carries.
struct CheckoutAccount {
  std::string order_endpoint;  // nCGIPath, the form's action
  std::string name;            // CurrentAccountName
  std::string number;          // CurrentAccountNumber
  std::string guide = DefaultGuideAddress();  // the maker's online guide the note links
};

// The current merchant account as the store holds it.
CheckoutAccount CurrentCheckoutAccount();

// The shipping placeholders name their preview pictures in this folder; it
// stands for the Windows folder the pictures are installed in, and is the
// folder of the loaded library (GetDllPath's).
std::string ShippingPictureFolder();

// The whole page. `editor` "fp" writes the FrontPage component comments of
// the shipping placeholders, with preview pictures from `picture_folder`
// ("[Shipping Text]" and "[Shipping Control]" when it is empty); any other
// editor the empty Dreamweaver tags.
std::string CheckoutPage(const CheckoutOptions& options, const std::string& editor,
                         const CheckoutAccount& account, const std::string& picture_folder);

// The lists as the page writes them, for checks of their rows.
std::string StateList(const std::string& name, bool required);  // ends in "</select>"
std::string CountryList(const std::string& name);               // ends in "</select>\n"

}  // namespace quillcart
