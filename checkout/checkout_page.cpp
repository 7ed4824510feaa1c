/*
 * Builds the HTML of a checkout page: a form that posts to the account's order endpoint, wrapping
 * a two-column table of bill-to, ship-to, and shipping and payment rows, with the merchant name
 * and number as hidden fields. CheckoutOptions choose which fields are required, which payment
 * types the list offers, whether country rows appear and whether the bank rows appear. A required
 * field gets a bold label, and "*" is added to its form field name. The editor string picks how
 * the shipping placeholder is written. Small helpers (Cell, Row, Input, Mark) compose every row,
 * and CurrentCheckoutAccount and ShippingPictureFolder supply CheckoutPage's account and picture
 * arguments.
 */
#include "checkout/checkout_page.h"

#include <iterator>

#include "services/endpoints.h"
#include "services/shell.h"
#include "services/store.h"

namespace quillcart {

// Thirteen check boxes, one per entry of kRequiredFieldCount, each pairing a box name with a label
// and a number; the electronic check entry alone carries 0 as its number.
const std::array<CheckoutBox, kRequiredFieldCount> kRequiredFieldBoxes{{
    {"CheckBox8", "Bill Name", 102},
    {"CheckBox9", "Bill Company", 103},
    {"CheckBox10", "Bill Address", 104},
    {"CheckBox11", "Bill Phone", 105},
    {"CheckBox12", "Bill Email", 106},
    {"CheckBox13", "Ship Name", 107},
    {"CheckBox14", "Ship Company", 108},
    {"CheckBox15", "Ship Address", 109},
    {"CheckBox16", "Ship Phone", 110},
    {"CheckBox17", "Payment Type", 111},
    {"CheckBox18", "Card Number", 112},
    {"CheckBox19", "Card Expiration", 113},
    {"CheckBox20", "Electronic Check", 0},
}};

// Seven payment check boxes, in the same index order that PaymentTypeRow uses to pick from
// kPaymentOptions and options.payments.
const std::array<CheckoutBox, kPaymentTypeCount> kPaymentTypeBoxes{{
    {"CheckBox1", "Visa", 115},
    {"CheckBox2", "Master Card", 116},
    {"CheckBox3", "Discover / Novus", 117},
    {"CheckBox4", "American Express", 118},
    {"CheckBox5", "Diners Club", 119},
    {"CheckBox6", "Carte Blanche", 120},
    {"CheckBox7", "Electronic Check", 0},
}};

namespace {

// The options of the payment type list, one per PaymentType.
const char* const kPaymentOptions[kPaymentTypeCount] = {
    "<option value=\"Visa\">Visa</option>",
    "<option value=\"MasterCard\">MasterCard</option>",
    "<option value=\"Discover\">Discover</option>",
    "<option value=\"American Express\">American Express</option>",
    "<option value=\"Diners\">Diners Club</option>",
    "<option value=\"JCB\">Carte Blanche</option>",
    "<option value=\"ACH\">Electronic Check</option>",
};

// The code is written as the option's value, and the text is what the list shows.
struct CountryOption {
  const char* code;
  const char* text;
};

// The lists are the service's own: the texts that end in a space, the code
// AS given twice and the escaped ampersand are all as the service knows them.
const char* const kStates[] = {
    "Non US State",
    "Alabama",
    "Alaska",
    "Arizona",
    "Arkansas",
    "California",
    "Colorado",
    "Connecticut",
    "Delaware",
    "Florida",
    "Georgia",
    "Hawaii",
    "Idaho",
    "Illinois",
    "Indiana",
    "Iowa",
    "Kansas",
    "Kentucky",
    "Louisiana",
    "Maine",
    "Maryland",
    "Massachusetts",
    "Michigan",
    "Minnesota",
    "Mississippi",
    "Missouri",
    "Montana",
    "Nebraska",
    "Nevada",
    "New Hampshire",
    "New Jersey",
    "New Mexico",
    "New York",
    "North Carolina",
    "North Dakota",
    "Ohio",
    "Oklahoma",
    "Oregon",
    "Pennsylvania",
    "Puerto Rico",
    "Rhode Island",
    "South Carolina",
    "South Dakota",
    "Tennessee",
    "Texas",
    "U.S. Virgin Islands",
    "Utah",
    "Vermont",
    "Virginia",
    "Washington (State)",
    "Washington,D.C.",
    "West Virginia",
    "Wisconsin",
    "Wyoming",
};

// Listed in display order. "US" comes first and again in its alphabetical place. CountryList adds
// no "Please Select..." entry, so a browser shows the first entry as the default.
const CountryOption kCountries[] = {
    {"US", "United States "},
    {"AL", "Albania"},
    {"DZ", "Algeria"},
    {"AS", "American Samoa"},
    {"AD", "Andorra"},
    {"AI", "Anguilla"},
    {"AG", "Antigua"},
    {"AR", "Argentina"},
    {"AM", "Armenia"},
    {"AW", "Aruba"},
    {"AU", "Australia"},
    {"AT", "Austria"},
    {"AZ", "Azerbaijan"},
    {"AP", "Azores"},
    {"AS", "Bahamas"},
    {"BH", "Bahrain"},
    {"BD", "Bangladesh"},
    {"BB", "Barbados"},
    {"BC", "Barbuda"},
    {"BE", "Belgium"},
    {"BZ", "Belize"},
    {"BY", "Belorus"},
    {"BJ", "Benin"},
    {"BM", "Bermuda"},
    {"BO", "Bolivia"},
    {"BL", "Bonaire"},
    {"BA", "Bosnia"},
    {"BW", "Botswana"},
    {"BR", "Brazil"},
    {"VG", "British Virgin Islands "},
    {"BN", "Brunei"},
    {"BG", "Bulgaria"},
    {"BF", "Burkina Faso"},
    {"BI", "Burundi"},
    {"KH", "Cambodia"},
    {"CM", "Cameroon"},
    {"CA", "Canada"},
    {"CE", "Canary Islands"},
    {"CV", "Cape Verde Islands "},
    {"KY", "Cayman Islands"},
    {"CF", "Central African Republic "},
    {"TD", "Chad"},
    {"NN", "Channel Islands"},
    {"CL", "Chile"},
    {"CN", "China, Peoples Republic of "},
    {"CX", "Christmas Island"},
    {"CC", "Cocos Islands"},
    {"CO", "Colombia"},
    {"CG", "Congo"},
    {"CK", "Cook Islands"},
    {"CR", "Costa Rica"},
    {"HR", "Croatia"},
    {"CB", "Curacao"},
    {"CY", "Cyprus"},
    {"CZ", "Czech Republic"},
    {"DK", "Denmark"},
    {"DJ", "Djibouti"},
    {"DM", "Dominica"},
    {"DO", "Dominican Republic "},
    {"EC", "Ecuador"},
    {"EG", "Egypt"},
    {"SV", "El Salvador"},
    {"EN", "England"},
    {"GQ", "Equitorial Guinea "},
    {"ER", "Eritrea"},
    {"EE", "Estonia"},
    {"ET", "Ethiopia"},
    {"FO", "Faeroe Islands"},
    {"FJ", "Fiji"},
    {"FI", "Finland"},
    {"FR", "France"},
    {"GF", "French Guiana"},
    {"PF", "French Polynesia"},
    {"GA", "Gabon"},
    {"GM", "Gambia"},
    {"GE", "Georgia"},
    {"DE", "Germany"},
    {"GH", "Ghana"},
    {"GI", "Gibraltar"},
    {"GR", "Greece"},
    {"GL", "Greenland"},
    {"GD", "Grenada"},
    {"GP", "Guadeloupe"},
    {"GU", "Guam"},
    {"GT", "Guatemala"},
    {"GN", "Guinea"},
    {"GW", "Guinea-Bissau"},
    {"GY", "Guyana"},
    {"HT", "Haiti"},
    {"HO", "Holland"},
    {"HN", "Honduras"},
    {"HK", "Hong Kong"},
    {"HU", "Hungary"},
    {"IS", "Iceland"},
    {"IN", "India"},
    {"ID", "Indonesia"},
    {"IR", "Iran"},
    {"IE", "Ireland"},
    {"IL", "Israel"},
    {"IT", "Italy"},
    {"CI", "Ivory Coast (Cote d'Ivoire) "},
    {"JM", "Jamaica"},
    {"JP", "Japan"},
    {"JO", "Jordan"},
    {"KZ", "Kazakhstan"},
    {"KE", "Kenya"},
    {"KI", "Kiribati"},
    {"KR", "Korea, South"},
    {"KO", "Kosrae"},
    {"KW", "Kuwait"},
    {"KG", "Kyrgyzstan"},
    {"LA", "Laos"},
    {"LV", "Latvia"},
    {"LB", "Lebanon"},
    {"LS", "Lesotho"},
    {"LR", "Liberia"},
    {"LI", "Liechtenstein"},
    {"LT", "Lithuania"},
    {"LU", "Luxembourg"},
    {"MO", "Macau"},
    {"MK", "Macedonia"},
    {"MG", "Madagascar"},
    {"ME", "Madeira"},
    {"MW", "Malawi"},
    {"MY", "Malaysia"},
    {"MV", "Maldives"},
    {"ML", "Mali"},
    {"MT", "Malta"},
    {"MH", "Marshall Islands"},
    {"MQ", "Martinique"},
    {"MR", "Mauritania"},
    {"MU", "Mauritius"},
    {"MX", "Mexico"},
    {"FM", "Micronesia"},
    {"MC", "Monaco"},
    {"MS", "Montserrat"},
    {"MA", "Morocco"},
    {"MZ", "Mozambique"},
    {"MM", "Myanmar"},
    {"NA", "Namibia"},
    {"NP", "Nepal"},
    {"NL", "Netherlands"},
    {"AN", "Netherlands Antilles "},
    {"NV", "Nevis"},
    {"NC", "New Caledonia"},
    {"NZ", "New Zealand"},
    {"NI", "Nicaragua"},
    {"NE", "Niger"},
    {"NG", "Nigeria"},
    {"NU", "Niue"},
    {"NF", "Norfolk Island"},
    {"NB", "Northern Ireland"},
    {"MP", "Northern Mariana Islands "},
    {"NO", "Norway"},
    {"OM", "Oman"},
    {"PK", "Pakistan"},
    {"PW", "Palau"},
    {"PA", "Panama"},
    {"PG", "Papua New Guinea"},
    {"PY", "Paraguay"},
    {"PE", "Peru"},
    {"PH", "Philippines"},
    {"PL", "Poland"},
    {"PO", "Ponape"},
    {"PT", "Portugal"},
    {"PR", "Puerto Rico"},
    {"QA", "Qatar"},
    {"RE", "Reunion"},
    {"RO", "Romania"},
    {"RT", "Rota"},
    {"RU", "Russia"},
    {"RW", "Rwanda"},
    {"SS", "Saba"},
    {"SP", "Saipan"},
    {"SM", "San Morino"},
    {"SA", "Saudi Arabia"},
    {"SF", "Scotland"},
    {"SN", "Senegal"},
    {"SC", "Seychelles"},
    {"SL", "Sierra Leone"},
    {"SG", "Singapore"},
    {"SK", "Slovak Republic"},
    {"SI", "Slovenia"},
    {"SB", "Solomon Islands"},
    {"ZA", "South Africa"},
    {"ES", "Spain"},
    {"LK", "Sri Lanka"},
    {"NT", "St. Barthelemy"},
    {"SW", "St. Christopher"},
    {"SX", "St. Croix"},
    {"EU", "St. Eustatius"},
    {"UV", "St. John"},
    {"KN", "St. Kitts"},
    {"LC", "St. Lucia"},
    {"MB", "St. Maarten"},
    {"TB", "St. Martin"},
    {"VL", "St. Thomas"},
    {"VC", "St. Vincent and the Grenadines "},
    {"SD", "Sudan"},
    {"SR", "Suriname"},
    {"SZ", "Swaziland"},
    {"SE", "Sweden"},
    {"CH", "Switzerland"},
    {"SY", "Syria"},
    {"TA", "Tahiti"},
    {"TW", "Taiwan"},
    {"TJ", "Tajikistan"},
    {"TZ", "Tanzania"},
    {"TH", "Thailand"},
    {"TI", "Tinian"},
    {"TG", "Togo"},
    {"TO", "Tonga"},
    {"TL", "Tortola"},
    {"TT", "Trinidad &amp; Tobago "},
    {"TU", "Truk"},
    {"TN", "Tunisia"},
    {"TR", "Turkey"},
    {"TM", "Turkmenistan"},
    {"TC", "Turks and Caicos Islands "},
    {"TV", "Tuvalu"},
    {"VI", "U.S. Virgin Islands "},
    {"UG", "Uganda"},
    {"UA", "Ukraine"},
    {"UI", "Union Island"},
    {"AE", "United Arab Emirates "},
    {"GB", "United Kingdom"},
    {"US", "United States "},
    {"UY", "Uruguay"},
    {"UZ", "Uzbekistan"},
    {"VU", "Vanuatu"},
    {"VE", "Venezuela"},
    {"VN", "Vietnam"},
    {"VR", "Virgin Gorda"},
    {"WK", "Wake Island"},
    {"WL", "Wales"},
    {"WF", "Wallis and Futuna Islands "},
    {"WS", "Western Samoa"},
    {"YA", "Yap"},
    {"YE", "Yemen"},
    {"YU", "Yugoslavia"},
    {"ZR", "Zaire"},
    {"ZM", "Zambia"},
    {"ZW", "Zimbabwe"},
};

// These pin the list lengths, so an entry added or dropped by accident stops the build; the 54
// states include the "Non US State" entry.
static_assert(std::size(kStates) == 54);
static_assert(std::size(kCountries) == 243);

// The background of both cells of every header row.
constexpr const char* kHeaderColour = "#FFFF00";
// Leads the state lists and the payment type list, but not the country list.
constexpr const char* kPleaseSelect = "<option value=\"Please Select...\">Please Select...</option>\n";
// Appended to the label of each of the three bank rows.
constexpr const char* kBankNote = " <small>(for Electronic Check Payment Only)</small>";

// An empty colour leaves out the bgcolor attribute: Cell("20%", "") gives <td width="20%">, while
// Cell("20%", "#FFFF00") gives <td width="20%" bgcolor="#FFFF00">.
std::string Cell(const char* width, const char* colour) {
  std::string cell = std::string("<td width=\"") + width + "\"";
  if (*colour) cell += std::string(" bgcolor=\"") + colour + "\"";
  return cell + ">";
}

// One table row split 20/80 between label and control; callers pass both as ready HTML, and the
// optional colour goes to both cells.
std::string Row(const std::string& label, const std::string& control, const char* colour = "") {
  return "<tr>\n" + Cell("20%", colour) + label + "</td>\n" + Cell("80%", colour) + control + "</td>\n</tr>\n";
}

// The title is bolded and both cells are coloured; the control cell is empty unless given, as with
// the ship side's "Same As Billing" box.
std::string HeaderRow(const std::string& title, const std::string& control = "") {
  return Row("<strong>" + title + "</strong>", control, kHeaderColour);
}

// A text box of the given width, 30 unless a caller asks otherwise.
std::string Input(const std::string& name, int size = 30) {
  return "<input type=\"text\" name=\"" + name + "\" size=\"" + std::to_string(size) + "\">";
}

// A required field has its label in bold and its name marked with "*".
struct Field {
  // Ready HTML, bolded when the field is required.
  std::string label;
  // The form field name as posted, starred when required.
  std::string name;
};

// The star becomes part of the posted field name: "billname" is posted as "billname*" when
// required.
std::string Name(const std::string& name, bool required) { return required ? name + "*" : name; }

// The label and the name are marked together, so a bold label always goes with a starred name.
Field Mark(const std::string& label, const std::string& name, bool required) {
  if (!required) return {label, name};
  return {"<strong>" + label + "</strong>", Name(name, true)};
}

// A labelled text box whose name and label follow the required flag.
std::string FieldRow(const std::string& label, const std::string& name, bool required, int size = 30) {
  Field field = Mark(label, name, required);
  return Row(field.label, Input(field.name, size) + "\n");
}

// The address rows of one side ("bill" or "ship"), with its country row
// when shipments abroad are taken.
std::string AddressRows(const std::string& side, bool required, bool international) {
  // Address2 is never required, whatever the flag.
  std::string rows = FieldRow("Address1:", side + "add1", required);
  rows += Row("Address2:", Input(side + "add2") + "\n");
  // City, state and zip share one row and one required flag. With side "ship" and required set,
  // the names are shipcity*, shipstate* (starred inside StateList) and shipzip*, and the city and
  // zip boxes are 10 wide.
  Field city = Mark("City, State, Zip:", side + "city", required);
  rows += Row(city.label, Input(city.name, 10) + StateList(side + "state", required) +
                              Input(Name(side + "zip", required), 10) + "\n");
  // The country row ignores the required flag and its name is never starred.
  if (international) rows += Row("Country:", CountryList(side + "country"));
  return rows;
}

// Any editor other than "fp" gets bare zovshiptext/zovshipdata tags. For "fp" the row holds webbot
// spans whose previews are bracketed text when no picture folder is given, or else img tags. The
// folder is joined straight to the file name, so it must end with its separator.
std::string ShippingPlaceholderRow(const std::string& editor, const std::string& picture_folder) {
  if (editor != "fp") return Row("<zovshiptext></zovshiptext>", "<zovshipdata></zovshipdata>");
  std::string text_preview = "[Shipping Text]";
  std::string control_preview = "[Shipping Control]";
  if (!picture_folder.empty()) {
    text_preview = "<img border=0 src=\"" + picture_folder + "zovshiptext.gif\">";
    control_preview = "<img border=0 src=\"" + picture_folder + "zovshipdata.gif\">";
  }
  return Row("<strong><!--webbot bot='zovshiptext' startspan preview='" + text_preview +
                 "' --><!--webbot bot='zovshiptext' endspan --></strong>",
             "<!--webbot bot='zovshipcontrol' startspan preview='" + control_preview +
                 "' --><!--webbot bot='zovshipcontrol' endspan -->");
}

// After "Please Select...", only the types set in options.payments are listed, in index order;
// with none set, that entry stands alone.
std::string PaymentTypeRow(const CheckoutOptions& options) {
  Field field = Mark("Payment Type:", "cardtype", options.required[kPaymentTypeRequired]);
  std::string list = "<select name=\"" + field.name + "\" size=\"1\">\n" + kPleaseSelect;
  for (int type = 0; type < kPaymentTypeCount; ++type) {
    if (options.payments[type]) list += std::string(kPaymentOptions[type]) + "\n";
  }
  return Row(field.label, list + "</select>\n");
}

// Checking account, bank code and bank name share one required flag, so all three are starred and
// bolded together or not at all.
std::string BankRows(bool required) {
  const Field rows[] = {{"Checking Account Number:", "ACCTNO"}, {"Bank Code:", "ABACODE"}, {"Bank Name:", "BANKNAME"}};
  std::string out;
  for (const Field& row : rows) {
    Field field = Mark(row.label, row.name, required);
    out += Row(field.label + kBankNote, Input(field.name) + "\n");
  }
  return out;
}

}  // namespace

// Each state is both the option's value and its text, so texts such as "Washington,D.C." are
// posted exactly as listed.
std::string StateList(const std::string& name, bool required) {
  std::string list = "<select name=\"" + Name(name, required) + "\" size=\"1\">\n" + kPleaseSelect;
  for (const char* state : kStates) list += "<option value=\"" + std::string(state) + "\">" + state + "</option>\n";
  return list + "</select>";
}

// The list is given the name unchanged, with no star, because country rows are never required.
std::string CountryList(const std::string& name) {
  std::string list = "<select name=\"" + name + "\" size=\"1\">\n";
  for (const CountryOption& country : kCountries) {
    list += "<option value=\"" + std::string(country.code) + "\">" + country.text + "</option>\n";
  }
  return list + "</select>\n";
}

// The brace list fills CheckoutAccount's members in their declared order, so these four values
// must stay in the order of endpoint, name, number and guide.
CheckoutAccount CurrentCheckoutAccount() {
  return {ReadProductValue(kOrderEndpointName), CurrentAccountName(), CurrentAccountNumber(), GuideAddress()};
}

// The folder of the "zovcust" module, which CheckoutPage's callers can pass as picture_folder for
// the shipping previews.
std::string ShippingPictureFolder() { return ModuleFolder("zovcust"); }

std::string CheckoutPage(const CheckoutOptions& options, const std::string& editor,
                         const CheckoutAccount& account, const std::string& picture_folder) {
  const auto& required = options.required;
  // The whole table sits inside this form, so every field, including the hidden merchant fields,
  // posts to the order endpoint.
  std::string page = "<form method=\"POST\" action=\"" + account.order_endpoint + "\">\n";
  // A notice to the page's builder, with the guide address from the account as its link.
  page +=
      "<em>Remember that you can't add photos, background images, WebBots,MS Form Validators, Java or "
      "JavaScript to this page.  Also, you must copy and paste this page's HTML text into the Quillcart "
      "Merchant Network.  See the online help file for more information.<br><br>\n"
      "Note to Web Builder:  See online <a href=\"" +
      account.guide + "\">ZOV Guide for more help.</a></em>\n";
  page +=
      "<p><font color=\"#0000FF\"><strong>Note:&nbsp; required fields are in bold.</strong></font></p>\n"
      "<table border=\"0\" width=\"100%\">\n";

  // Bill side: the fax row is never required, and it is the only side with an email row.
  page += HeaderRow("Bill To:");
  page += FieldRow("Name:", "billname", required[kBillName]);
  page += FieldRow("Company:", "billcompany", required[kBillCompany]);
  page += AddressRows("bill", required[kBillAddress], options.international);
  page += FieldRow("Phone:", "billphone1", required[kBillPhone]);
  page += Row("Fax:", Input("billfax") + "\n");
  page += FieldRow("Email:", "billemail", required[kBillEmail]);

  // Ship side: it has no email row, and the header carries the "shipsame" box.
  page += HeaderRow("Ship To:", "<input type=\"checkbox\" name=\"shipsame\" value=\"yes\">Same As Billing");
  page += FieldRow("Name:", "shipname", required[kShipName]);
  page += FieldRow("Company:", "shipcompany", required[kShipCompany]);
  page += AddressRows("ship", required[kShipAddress], options.international);
  page += FieldRow("Phone:", "shipphone1", required[kShipPhone]);
  page += Row("Fax:", Input("shipfax") + "\n");

  page += HeaderRow("Shipping and Payment:");
  // The shipping row comes before the payment rows, so the editor's placeholder sits at the top of
  // this section.
  page += ShippingPlaceholderRow(editor, picture_folder);
  page += PaymentTypeRow(options);
  page += FieldRow("Card Number:", "cardnumber", required[kCardNumber]);
  // The expiry box is narrower than the others, 10 against the default 30.
  page += FieldRow("Expiration Date:", "cardexpire", required[kCardExpiration], 10);
  // The bank rows appear only when electronic check is accepted; their required flag is separate
  // from the payment type's.
  if (options.payments[kElectronicCheck]) page += BankRows(required[kElectronicCheckFields]);
  page += Row("Comments:", "<textarea rows=\"2\" name=\"comments\" cols=\"40\"></textarea>\n");
  // The submit button's caption comes from the options, and it is posted under the name
  // "checkout".
  page += Row("", "<input type=\"submit\" value=\"" + options.confirm_caption + "\" name=\"checkout\">\n");

  // The account values are placed unescaped into the value attributes of the hidden fields.
  page += "<input type=\"hidden\" value=\"" + account.name + "\" name=\"merchantname\">\n";
  page += "<input type=\"hidden\" value=\"" + account.number + "\" name=\"merchant\">\n";
  page += "</table>\n</form>\n";
  return page;
}

}  // namespace quillcart
