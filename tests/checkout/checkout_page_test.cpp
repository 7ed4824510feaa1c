// The checkout page generator: the page's rows for each choice of options,
// the lists as the service knows them, and the editor's placeholders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkout/checkout_page.h"
#include "services/endpoints.h"
#include "services/store.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Fields in the order the page uses them: the form action, the merchantname hidden value, and the
// merchant hidden value.
const CheckoutAccount kAccount{"http://cart.quillcart.example/o/order.dll", "Acme Widgets", "1234"};
// Prefixed directly to the gif names in "fp" previews, giving "/opt/quillcart/zovshiptext.gif", so
// the trailing slash matters.
constexpr const char* kPictures = "/opt/quillcart/";

// One table row of the page: its two cells and whether it is a header row.
struct PageRow {
  // Inner HTML of the left cell.
  std::string label;
  // Inner HTML of the right cell. It keeps any line feeds inside, such as the one each input ends
  // with.
  std::string control;
  // True when the cells carry bgcolor="#FFFF00", as the Bill To, Ship To and Shipping and Payment
  // rows do.
  bool header = false;
};

// Finds the next "<td " from at and skips past its '>'. It flags whether that opening tag has the
// yellow bgcolor and returns the text up to "</td>\n". It then moves at past that 6-character
// closer, ready for the next cell. It relies on the generator's exact layout of cells closed by
// "</td>\n".
std::string CellText(const std::string& row, std::size_t& at, bool& coloured) {
  std::size_t open = row.find("<td ", at);
  std::size_t start = row.find('>', open) + 1;
  coloured = row.substr(open, start - open).find("bgcolor=\"#FFFF00\"") != std::string::npos;
  std::size_t end = row.find("</td>\n", start);
  at = end + 6;
  return row.substr(start, end - start);
}

// Splits the page into "<tr>\n" … "</tr>\n" blocks and reads the first two cells of each. Resuming
// the search at end means a block is never scanned twice.
std::vector<PageRow> Rows(const std::string& page) {
  std::vector<PageRow> rows;
  for (std::size_t at = page.find("<tr>\n"); at != std::string::npos; at = page.find("<tr>\n", at)) {
    std::size_t end = page.find("</tr>\n", at);
    std::string row = page.substr(at, end + 6 - at);
    std::size_t cell = 0;
    bool left_coloured = false, right_coloured = false;
    PageRow parsed;
    parsed.label = CellText(row, cell, left_coloured);
    parsed.control = CellText(row, cell, right_coloured);
    // A header row must colour both cells. A mismatch fails the test, and the left cell still
    // decides header.
    EXPECT_EQ(left_coloured, right_coloured) << row;
    parsed.header = left_coloured;
    rows.push_back(parsed);
    at = end;
  }
  return rows;
}

// Only the left cells, for tests that check which labels are bold.
std::vector<std::string> Labels(const std::string& page) {
  std::vector<std::string> labels;
  for (const PageRow& row : Rows(page)) labels.push_back(row.label);
  return labels;
}

// Builds a text input exactly as the generator writes it, trailing line feed included. For
// example, Input("billzip*", 10) gives <input type="text" name="billzip*" size="10">\n. A trailing
// '*' on the name marks a required field.
std::string Input(const std::string& name, int size = 30) {
  return "<input type=\"text\" name=\"" + name + "\" size=\"" + std::to_string(size) + "\">\n";
}

// Returns the first row whose label matches exactly, or nullptr. The pointer is valid only while
// rows lives.
const PageRow* FindRow(const std::vector<PageRow>& rows, const std::string& label) {
  for (const PageRow& row : rows) {
    if (row.label == label) return &row;
  }
  return nullptr;
}

TEST(CheckoutPage, DefaultFrontPagePageHasEveryRowInOrderWithRequiredMarks) {
  // Default options with the "fp" editor: every field required except Address2, Fax and Comments.
  // No international rows and no electronic check.
  const std::string page = CheckoutPage(CheckoutOptions(), "fp", kAccount, kPictures);

  // The page head is checked byte for byte, including the guide link from DefaultGuideAddress and
  // the first two rows.
  const std::string head =
      "<form method=\"POST\" action=\"http://cart.quillcart.example/o/order.dll\">\n"
      "<em>Remember that you can't add photos, background images, WebBots,MS Form Validators, Java or JavaScript "
      "to this page.  Also, you must copy and paste this page's HTML text into the Quillcart Merchant Network.  "
      "See the online help file for more information.<br><br>\n"
      "Note to Web Builder:  See online <a href=\"" +
      DefaultGuideAddress() +
      "\">ZOV Guide for more help.</a></em>\n"
      "<p><font color=\"#0000FF\"><strong>Note:&nbsp; required fields are in bold.</strong></font></p>\n"
      "<table border=\"0\" width=\"100%\">\n"
      "<tr>\n<td width=\"20%\" bgcolor=\"#FFFF00\"><strong>Bill To:</strong></td>\n"
      "<td width=\"80%\" bgcolor=\"#FFFF00\"></td>\n</tr>\n"
      "<tr>\n<td width=\"20%\"><strong>Name:</strong></td>\n"
      "<td width=\"80%\"><input type=\"text\" name=\"billname*\" size=\"30\">\n</td>\n</tr>\n";
  EXPECT_EQ(page.substr(0, head.size()), head);
  const std::string tail =
      "<tr>\n<td width=\"20%\"></td>\n"
      "<td width=\"80%\"><input type=\"submit\" value=\"Proceed With Checkout\" name=\"checkout\">\n</td>\n</tr>\n"
      "<input type=\"hidden\" value=\"Acme Widgets\" name=\"merchantname\">\n"
      "<input type=\"hidden\" value=\"1234\" name=\"merchant\">\n"
      "</table>\n</form>\n";
  // Guards the substr below when the page is shorter than the expected tail.
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);

  // One row holds three controls: the city input with no line feed after it, the state list (which
  // also ends without one), then the zip input.
  const std::string bill_city = "<input type=\"text\" name=\"billcity*\" size=\"10\">" + StateList("billstate", true) +
                                Input("billzip*", 10);
  const std::string ship_city = "<input type=\"text\" name=\"shipcity*\" size=\"10\">" + StateList("shipstate", true) +
                                Input("shipzip*", 10);
  // The 24 rows in page order. A label is bold exactly when its field name ends in '*', apart from
  // the three header rows and the shipping placeholder.
  const std::vector<PageRow> expected = {
      {"<strong>Bill To:</strong>", "", true},
      {"<strong>Name:</strong>", Input("billname*")},
      {"<strong>Company:</strong>", Input("billcompany*")},
      {"<strong>Address1:</strong>", Input("billadd1*")},
      {"Address2:", Input("billadd2")},
      {"<strong>City, State, Zip:</strong>", bill_city},
      {"<strong>Phone:</strong>", Input("billphone1*")},
      {"Fax:", Input("billfax")},
      {"<strong>Email:</strong>", Input("billemail*")},
      {"<strong>Ship To:</strong>", "<input type=\"checkbox\" name=\"shipsame\" value=\"yes\">Same As Billing", true},
      {"<strong>Name:</strong>", Input("shipname*")},
      {"<strong>Company:</strong>", Input("shipcompany*")},
      {"<strong>Address1:</strong>", Input("shipadd1*")},
      {"Address2:", Input("shipadd2")},
      {"<strong>City, State, Zip:</strong>", ship_city},
      {"<strong>Phone:</strong>", Input("shipphone1*")},
      {"Fax:", Input("shipfax")},
      {"<strong>Shipping and Payment:</strong>", "", true},
      {"<strong><!--webbot bot='zovshiptext' startspan preview='<img border=0 src=\"/opt/quillcart/zovshiptext.gif\">' "
       "--><!--webbot bot='zovshiptext' endspan --></strong>",
       "<!--webbot bot='zovshipcontrol' startspan preview='<img border=0 src=\"/opt/quillcart/zovshipdata.gif\">' "
       "--><!--webbot bot='zovshipcontrol' endspan -->"},
      {"<strong>Payment Type:</strong>",
       "<select name=\"cardtype*\" size=\"1\">\n<option value=\"Please Select...\">Please Select...</option>\n"
       "<option value=\"Visa\">Visa</option>\n<option value=\"MasterCard\">MasterCard</option>\n"
       "<option value=\"Discover\">Discover</option>\n"
       "<option value=\"American Express\">American Express</option>\n"
       "<option value=\"Diners\">Diners Club</option>\n<option value=\"JCB\">Carte Blanche</option>\n</select>\n"},
      {"<strong>Card Number:</strong>", Input("cardnumber*")},
      {"<strong>Expiration Date:</strong>", Input("cardexpire*", 10)},
      {"Comments:", "<textarea rows=\"2\" name=\"comments\" cols=\"40\"></textarea>\n"},
      {"", "<input type=\"submit\" value=\"Proceed With Checkout\" name=\"checkout\">\n"},
  };
  const std::vector<PageRow> rows = Rows(page);
  // Checked before the loop so that rows[i] and expected[i] line up.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].label, expected[i].label) << "row " << i;
    EXPECT_EQ(rows[i].control, expected[i].control) << "row " << i;
    EXPECT_EQ(rows[i].header, expected[i].header) << "row " << i;
  }
  // With the defaults, no country rows and no bank rows for electronic check.
  EXPECT_THAT(page, Not(HasSubstr("Country:")));
  EXPECT_THAT(page, Not(HasSubstr("ACCTNO")));
}

// Required flags all off, with electronic check and international turned on so their rows are
// checked unmarked too.
TEST(CheckoutPage, WithNothingRequiredNoNameIsMarkedAndOnlyHeadersAreBold) {
  CheckoutOptions options;
  options.required.fill(false);
  options.payments[kElectronicCheck] = true;
  options.international = true;
  for (const char* editor : {"fp", "dw"}) {
    SCOPED_TRACE(editor);
    const std::string page = CheckoutPage(options, editor, kAccount, kPictures);
    // A quote after '*' would end a required name attribute value.
    EXPECT_THAT(page, Not(HasSubstr("*\"")));
    std::vector<std::string> bold;
    for (const std::string& label : Labels(page)) {
      if (label.find("<strong>") != std::string::npos) bold.push_back(label);
    }
    std::vector<std::string> expected = {"<strong>Bill To:</strong>", "<strong>Ship To:</strong>",
                                         "<strong>Shipping and Payment:</strong>"};
    // Only "fp" wraps the shipping text placeholder in <strong>, whatever the required flags say.
    if (std::string(editor) == "fp") {
      expected.push_back("<strong><!--webbot bot='zovshiptext' startspan preview='<img border=0 "
                         "src=\"/opt/quillcart/zovshiptext.gif\">' --><!--webbot bot='zovshiptext' endspan "
                         "--></strong>");
    }
    EXPECT_THAT(bold, ::testing::UnorderedElementsAreArray(expected));
  }
}

// Each country row must directly follow a city row. The first one is for billing and the second
// for shipping, which adds two rows to the default 24, giving 26.
TEST(CheckoutPage, InternationalShipmentsAddACountryRowAfterEachCityRow) {
  CheckoutOptions options;
  options.international = true;
  const std::string page = CheckoutPage(options, "fp", kAccount, kPictures);
  const std::vector<PageRow> rows = Rows(page);
  int countries = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].label != "Country:") continue;
    ++countries;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(rows[i - 1].label, "<strong>City, State, Zip:</strong>");
    const std::string side = countries == 1 ? "bill" : "ship";
    EXPECT_EQ(rows[i].control, CountryList(side + "country"));
    EXPECT_THAT(rows[i].control, StartsWith("<select name=\"" + side +
                                            "country\" size=\"1\">\n<option value=\"US\">United States </option>\n"));
  }
  EXPECT_EQ(countries, 2);
  EXPECT_EQ(rows.size(), 26u);
}

// One parameter set: whether electronic check is offered and required, and the bank rows expected
// after Expiration Date.
struct ElectronicCheckCase {
  const char* name;
  bool offered;
  bool required;
  std::vector<std::string> bank_labels;  // empty: no bank rows
  // Input names matching bank_labels one for one. A '*' suffix marks required.
  std::vector<std::string> bank_names;
};

class ElectronicCheckRows : public ::testing::TestWithParam<ElectronicCheckCase> {};

// Finds the Expiration Date row, expects the bank rows right after it, then Comments. NotOffered
// sets required but expects no rows, so the required flag matters only when the option is offered.
TEST_P(ElectronicCheckRows, FollowTheExpirationDateRowOnlyWhenOffered) {
  const ElectronicCheckCase& c = GetParam();
  CheckoutOptions options;
  options.payments[kElectronicCheck] = c.offered;
  options.required[kElectronicCheckFields] = c.required;
  const std::vector<PageRow> rows = Rows(CheckoutPage(options, "fp", kAccount, kPictures));
  std::size_t expiry = 0;
  while (expiry < rows.size() && rows[expiry].label != "<strong>Expiration Date:</strong>") ++expiry;
  ASSERT_LT(expiry, rows.size());
  for (std::size_t i = 0; i < c.bank_labels.size(); ++i) {
    ASSERT_LT(expiry + 1 + i, rows.size());
    EXPECT_EQ(rows[expiry + 1 + i].label, c.bank_labels[i] + " <small>(for Electronic Check Payment Only)</small>");
    EXPECT_EQ(rows[expiry + 1 + i].control, Input(c.bank_names[i]));
  }
  // With no bank rows, Comments comes directly after Expiration Date.
  EXPECT_EQ(rows[expiry + 1 + c.bank_labels.size()].label, "Comments:");
  const PageRow* payment = FindRow(rows, "<strong>Payment Type:</strong>");
  ASSERT_NE(payment, nullptr);
  // The ACH option, when offered, is the last one in the list.
  EXPECT_EQ(payment->control.find("<option value=\"ACH\">Electronic Check</option>\n</select>\n") !=
                std::string::npos,
            c.offered);
}

// The name field becomes the test name suffix, such as Cases/ElectronicCheckRows.OfferedRequired.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElectronicCheckRows,
    ::testing::Values(
        ElectronicCheckCase{"NotOffered", false, true, {}, {}},
        ElectronicCheckCase{"OfferedOptional",
                            true,
                            false,
                            {"Checking Account Number:", "Bank Code:", "Bank Name:"},
                            {"ACCTNO", "ABACODE", "BANKNAME"}},
        ElectronicCheckCase{"OfferedRequired",
                            true,
                            true,
                            {"<strong>Checking Account Number:</strong>", "<strong>Bank Code:</strong>",
                             "<strong>Bank Name:</strong>"},
                            {"ACCTNO*", "ABACODE*", "BANKNAME*"}}),
    [](const ::testing::TestParamInfo<ElectronicCheckCase>& info) { return std::string(info.param.name); });

// Turning kPaymentTypeRequired off drops both the bold label and the '*' on cardtype.
TEST(CheckoutPage, WithoutPaymentTypesTheListHoldsOnlyPleaseSelect) {
  CheckoutOptions options;
  options.payments.fill(false);
  options.required[kPaymentTypeRequired] = false;
  const std::vector<PageRow> rows = Rows(CheckoutPage(options, "fp", kAccount, kPictures));
  const PageRow* payment = FindRow(rows, "Payment Type:");
  ASSERT_NE(payment, nullptr);
  EXPECT_EQ(payment->control,
            "<select name=\"cardtype\" size=\"1\">\n<option value=\"Please Select...\">Please Select...</option>\n"
            "</select>\n");
}

// The editor string and picture folder passed to CheckoutPage, with the expected cells of the
// shipping placeholder row.
struct PlaceholderCase {
  const char* name;
  const char* editor;
  const char* folder;
  std::string label;
  std::string control;
};

class ShippingPlaceholders : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(ShippingPlaceholders, FollowTheEditor) {
  const PlaceholderCase& c = GetParam();
  const std::string page = CheckoutPage(CheckoutOptions(), c.editor, kAccount, c.folder);
  const std::vector<PageRow> rows = Rows(page);
  // 24 is the default row count. Index 18 is the row just after the Shipping and Payment header at
  // 17.
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[18].label, c.label);
  EXPECT_EQ(rows[18].control, c.control);
  EXPECT_FALSE(rows[18].header);
  // Editors other than "fp" get plain tags and no HTML comments anywhere in the page.
  if (std::string(c.editor) != "fp") {
    EXPECT_THAT(page, Not(HasSubstr("<!--")));
  }
}

// "FP" counts as another editor, so the editor match is case-sensitive. An empty folder makes "fp"
// show bracketed preview text instead of an image.
INSTANTIATE_TEST_SUITE_P(
    Editors, ShippingPlaceholders,
    ::testing::Values(
        PlaceholderCase{"Dreamweaver", "dw", kPictures, "<zovshiptext></zovshiptext>", "<zovshipdata></zovshipdata>"},
        PlaceholderCase{"AnyOtherEditor", "FP", kPictures, "<zovshiptext></zovshiptext>",
                        "<zovshipdata></zovshipdata>"},
        PlaceholderCase{"FrontPageWithoutPictureFolder", "fp", "",
                        "<strong><!--webbot bot='zovshiptext' startspan preview='[Shipping Text]' --><!--webbot "
                        "bot='zovshiptext' endspan --></strong>",
                        "<!--webbot bot='zovshipcontrol' startspan preview='[Shipping Control]' --><!--webbot "
                        "bot='zovshipcontrol' endspan -->"}),
    [](const ::testing::TestParamInfo<PlaceholderCase>& info) { return std::string(info.param.name); });

TEST(CheckoutPage, CaptionAndMerchantValuesAreWrittenUnescaped) {
  CheckoutOptions options;
  // The byte 0xE9 and the characters '<' and '&' must reach the page unchanged: not entity-escaped
  // and not re-encoded.
  options.confirm_caption = "Buy <now> & \xe9t\xe9";
  const CheckoutAccount account{"http://x.example/o?a=1&b=2", "Caf\xe9 & <Co>", "12&34"};
  const std::string page = CheckoutPage(options, "fp", account, kPictures);
  EXPECT_THAT(page, StartsWith("<form method=\"POST\" action=\"http://x.example/o?a=1&b=2\">\n"));
  EXPECT_THAT(page, HasSubstr("<input type=\"submit\" value=\"Buy <now> & \xe9t\xe9\" name=\"checkout\">\n"));
  EXPECT_THAT(page, HasSubstr("<input type=\"hidden\" value=\"Caf\xe9 & <Co>\" name=\"merchantname\">\n"
                              "<input type=\"hidden\" value=\"12&34\" name=\"merchant\">\n</table>\n</form>\n"));
}

// Each "<option" up to, but not including, its line feed. Searching from at + 1 moves past the
// current match.
std::vector<std::string> Options(const std::string& list) {
  std::vector<std::string> options;
  for (std::size_t at = list.find("<option"); at != std::string::npos; at = list.find("<option", at + 1)) {
    options.push_back(list.substr(at, list.find('\n', at) - at));
  }
  return options;
}

// 55 options: Please Select..., then Non US State and the 53 other entries that make the 54 of the
// title. The list ends at "</select>" with no line feed, and required adds '*' to the select name.
TEST(CheckoutLists, StateListHas54StatesAfterPleaseSelectAndNoTrailingLineFeed) {
  const std::string list = StateList("shipstate", false);
  EXPECT_THAT(list, StartsWith("<select name=\"shipstate\" size=\"1\">\n"
                               "<option value=\"Please Select...\">Please Select...</option>\n"
                               "<option value=\"Non US State\">Non US State</option>\n"
                               "<option value=\"Alabama\">Alabama</option>\n"));
  EXPECT_THAT(list, ::testing::EndsWith("<option value=\"Wyoming\">Wyoming</option>\n</select>"));
  EXPECT_THAT(list, HasSubstr("<option value=\"Washington,D.C.\">Washington,D.C.</option>\n"));
  EXPECT_EQ(Options(list).size(), 55u);
  EXPECT_THAT(StateList("billstate", true), StartsWith("<select name=\"billstate*\" size=\"1\">\n"));
}

// The service's rows are kept as they are: 243 options, United States twice (at 0 and 226), the
// value "AS" shared by American Samoa and Bahamas, and trailing spaces before some closers. Here
// '&' is written as &amp;.
TEST(CheckoutLists, CountryListKeepsTheServicesOwnRows) {
  const std::string list = CountryList("billcountry");
  EXPECT_THAT(list, StartsWith("<select name=\"billcountry\" size=\"1\">\n"));
  EXPECT_THAT(list, ::testing::EndsWith("<option value=\"ZW\">Zimbabwe</option>\n</select>\n"));
  const std::vector<std::string> options = Options(list);
  ASSERT_EQ(options.size(), 243u);
  EXPECT_EQ(options.front(), "<option value=\"US\">United States </option>");
  EXPECT_EQ(options[226], "<option value=\"US\">United States </option>");
  EXPECT_EQ(options[3], "<option value=\"AS\">American Samoa</option>");
  EXPECT_EQ(options[14], "<option value=\"AS\">Bahamas</option>");
  EXPECT_THAT(list, HasSubstr("<option value=\"TT\">Trinidad &amp; Tobago </option>\n"));
  EXPECT_THAT(list, HasSubstr("<option value=\"CI\">Ivory Coast (Cote d'Ivoire) </option>\n"));
  EXPECT_THAT(list, HasSubstr("<option value=\"CN\">China, Peoples Republic of </option>\n"));

  // Collects the names that end with a space, pinned in list order.
  std::vector<std::string> spaced;
  for (const std::string& option : options) {
    if (option.ends_with(" </option>")) spaced.push_back(option.substr(option.find('>') + 1));
  }
  EXPECT_THAT(spaced, ::testing::ElementsAre(
                          "United States </option>", "British Virgin Islands </option>",
                          "Cape Verde Islands </option>", "Central African Republic </option>",
                          "China, Peoples Republic of </option>", "Dominican Republic </option>",
                          "Equitorial Guinea </option>", "Ivory Coast (Cote d'Ivoire) </option>",
                          "Netherlands Antilles </option>", "Northern Mariana Islands </option>",
                          "St. Vincent and the Grenadines </option>", "Trinidad &amp; Tobago </option>",
                          "Turks and Caicos Islands </option>", "U.S. Virgin Islands </option>",
                          "United Arab Emirates </option>", "United States </option>",
                          "Wallis and Futuna Islands </option>"));
}

// Shoppers see the guide link once the page is uploaded: it is the maker's
// online guide (or the stored address that replaces it), never a file on the
// designer's own disk.
TEST(CheckoutGuideLink, ComesFromTheStoreOrTheMakersSite) {
  // stored is written to the store, and linked is the href the page must then show.
  struct Case {
    const char* name;
    const char* stored;
    std::string linked;
  } cases[] = {
      {"NothingStored", "", "https://www.quillcart.example/zovguide/zovguide.html"},
      {"StoredAddress", "http://help.example.net/guide.html", "http://help.example.net/guide.html"},
  };
  // A fresh TempStore per case keeps the first case's value out of the second.
  for (const Case& c : cases) {
    testing::TempStore store;
    WriteProductValue(kGuideEndpointName, c.stored);
    // Uses the account from CurrentCheckoutAccount rather than kAccount. Only the guide link is
    // checked.
    const std::string page = CheckoutPage(CheckoutOptions(), "fp", CurrentCheckoutAccount(), kPictures);
    EXPECT_THAT(page, HasSubstr("See online <a href=\"" + c.linked + "\">ZOV Guide for more help.</a>")) << c.name;
    // No link anywhere in the page may point to a local file.
    EXPECT_THAT(page, Not(HasSubstr("file:"))) << c.name;
  }
}

}  // namespace
}  // namespace quillcart
