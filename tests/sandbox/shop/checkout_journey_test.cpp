// The shopper's way through the shop as a browser meets it: the cart cookie
// on cross-site posts, the checkout page served around the merchant's
// upload, Same As Billing and the required fields, text outside
// Windows-1252, the order list's login, and the total the order is placed at.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "checkout/checkout_page.h"
#include "services/encodings.h"
#include "sandbox/shop/checkout.h"
#include "sandbox/shop/page.h"
#include "sandbox/shop/sandbox.h"
#include "sandbox/shop/shopper_text.h"

namespace quillcart::sandbox {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// Account number every test shops and signs in under; the orders-login test also looks for it as
// the literal "1234", so a change here must change that too.
constexpr const char* kMerchant = "1234";

// The page the merchant generated and uploaded: every field but the
// electronic check required.
std::string GeneratedPage(const std::string& editor) {
  // Built with default options and the given editor; the tests below rely on the result holding a
  // designer note between "<em>" and "</em>\n", a link to guide.html, and a "Shipping and
  // Payment:" section whose placeholder row the served page replaces.
  return CheckoutPage(CheckoutOptions(), editor, {"/o/order.dll", "Acme", kMerchant, "file:///home/d/guide.html"}, "");
}

// What a shopper types on it: the billing half.
Fields Billing() {
  // A trailing "*" marks a field the page requires. billname* must stay first, because the
  // missing-fields test drops the first entry to leave the billing name out; the card number's
  // "4111" is what that test checks is never echoed.
  return {{"billname*", "Ann Lee"},   {"billcompany*", "Lee Teas"}, {"billadd1*", "1 Main St"},
          {"billadd2", "Suite 5"},    {"billcity*", "Dayton"},      {"billstate*", "Ohio"},
          {"billzip*", "45402"},      {"billphone1*", "555-0100"},  {"billfax", ""},
          {"billemail*", "ann@example.com"}, {"cardtype*", "Visa"}, {"cardnumber*", "4111 1111 1111 1111"},
          {"cardexpire*", "12/29"},   {"comments", ""}};
}

// Takes the fields by value and appends `more` after them. Duplicate names are not merged, so a
// name added here is posted a second time.
Fields Plus(Fields fields, const Fields& more) {
  fields.insert(fields.end(), more.begin(), more.end());
  return fields;
}

class CheckoutJourneyTest : public ::testing::Test {
 protected:
  // The member is first built with no accounts and then replaced by a sandbox holding kMerchant
  // with password "pw", which is the password Upload sends.
  CheckoutJourneyTest() : sandbox_(Accounts(), State()) {
    Accounts accounts;
    accounts.Add(kMerchant, {"pw", ""});
    sandbox_ = Sandbox(std::move(accounts), State());
  }

  // Puts the merchant first in every shopper post. Only the name=value part of Set-Cookie, up to
  // the first ';', is kept and sent on later calls, so the cart carries over: "x=1; Secure;
  // HttpOnly" becomes "x=1". With no ';' the whole header is kept.
  Answer Shop(Fields form, const std::string& referer = {}) {
    form.insert(form.begin(), {"merchant", kMerchant});
    Answer answer = sandbox_.Order(form, cookie_, referer);
    if (!answer.set_cookie.empty()) cookie_ = answer.set_cookie.substr(0, answer.set_cookie.find(';'));
    return answer;
  }

  // An ASSERT in a void helper ends only the helper, not the calling test, so a failed upload
  // still lets the test run on. The action is streamed so the failure names the step.
  void Upload(const std::string& action, const Fields& more) {
    Fields form = {{"merchant", kMerchant}, {"password", "pw"}, {"zovaction", action}};
    form.insert(form.end(), more.begin(), more.end());
    ASSERT_THAT(sandbox_.Admin(form).body, HasSubstr(kChangedMarker)) << action;
  }

  // Ground $5 or Air $15, and the generated page.
  void OpenShop(const std::string& editor = "dw") {
    // The page goes up before the shipping chart, and every test that reads checkout output opens
    // the shop this way first.
    Upload("Accept New Checkout HTML", {{"checkouthtml", GeneratedPage(editor)}});
    // The chart lists Ground first and Air second, so zovshipchoice "1" picks Air and a cart with
    // no choice is shown with Ground.
    Upload("uploadshipping", {{"discount", ""}, {"handling", ""}, {"insurance", ""}, {"minimum", ""},
                              {"shipping", "~type=0~chart=Ground = $5;\r\nAir = $15;\r\n"}});
  }

  // Three teas at $10 make $30: the total is $35 with Ground and $45 with Air.
  Answer AddTea(const std::string& quantity = "3") {
    return Shop({{"additem", "Buy"}, {"sku", "T1"}, {"description", "Tea"}, {"price", "$10"},
                 {"zov_quantity_input", quantity}});
  }

  Sandbox sandbox_;
  // Starts empty, so the first Shop call of a test sends no cookie.
  std::string cookie_;
};

TEST_F(CheckoutJourneyTest, CartCookieComesBackOnCrossSitePosts) {
  const Answer answer = AddTea();
  // Browsers send only a SameSite=None cookie with a post from another
  // site, and take that only when it is Secure.
  EXPECT_THAT(answer.set_cookie, HasSubstr("SameSite=None"));
  // The leading "; " makes Secure match as an attribute rather than as part of the cookie's value.
  EXPECT_THAT(answer.set_cookie, HasSubstr("; Secure"));
  EXPECT_THAT(answer.set_cookie, HasSubstr("HttpOnly"));
}

// Both editors run in one fixture, so the shop is reopened for each, and the cart is emptied at
// the end of each pass so the next pass starts from one line of tea.
TEST_F(CheckoutJourneyTest, CheckoutPageIsTheUploadWithoutTheDesignerNoteAndWithTheOrderAbove) {
  for (const char* editor : {"fp", "dw"}) {
    // Failures inside the loop are labelled with the editor that produced them.
    SCOPED_TRACE(editor);
    OpenShop(editor);
    AddTea();
    const Answer page = Shop({{"zovaction", "checkoutpage"}});
    ASSERT_EQ(page.status, 200);
    const std::string& html = page.body;
    // The served page always opens with this head, declaring Windows-1252, whatever the upload's
    // own head says.
    EXPECT_THAT(html, HasSubstr("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"windows-1252\"><title>Checkout"));
    // The designer note, the guide link and the zovship placeholders are for the merchant's
    // editor, not the shopper.
    EXPECT_THAT(html, Not(HasSubstr("Remember that you can't add photos")));
    EXPECT_THAT(html, Not(HasSubstr("guide.html")));
    EXPECT_THAT(html, Not(HasSubstr("<zovship")));
    EXPECT_THAT(html, Not(HasSubstr("bot='zovship")));
    // The order, above the form.
    EXPECT_LT(html.find("<td>Tea</td>"), html.find("<form"));
    EXPECT_THAT(html, HasSubstr("Shipping Method:</th><td>Ground ($5.00): $5.00</td>"));
    // 3 × $10 + $5 Ground = $35.00.
    EXPECT_THAT(html, HasSubstr("Total:</th><td><b>$35.00</b>"));
    // The rest of the upload byte for byte: up to the placeholders' row and
    // from the row after it.
    const std::string upload = GeneratedPage(editor);
    // The offset just past the 6 characters of "</em>\n" that close the designer note.
    const std::size_t note_end = upload.find("</em>\n") + 6;
    // The search starts at the "Shipping and Payment:" heading so that earlier rows of the same
    // shape are skipped and the placeholder row is the one found.
    const std::size_t placeholders = upload.find("<tr>\n<td width=\"20%\"><", upload.find("Shipping and Payment:"));
    const std::size_t payment = upload.find("<tr>\n<td width=\"20%\"><strong>Payment Type:");
    ASSERT_NE(placeholders, std::string::npos);
    ASSERT_NE(payment, std::string::npos);
    // The served page keeps the upload in three slices: everything before the note, everything
    // between the note and the placeholder row, and everything from the Payment Type row to the
    // end.
    EXPECT_THAT(html, HasSubstr(upload.substr(0, upload.find("<em>"))));
    EXPECT_THAT(html, HasSubstr(upload.substr(note_end, placeholders - note_end)));
    EXPECT_THAT(html, HasSubstr(upload.substr(payment)));
    Shop({{"zovaction", "updatecart"}, {"remove0", "yes"}});
  }
}

TEST_F(CheckoutJourneyTest, SameAsBillingFillsTheShippingAddress) {
  OpenShop();
  AddTea();
  // shipname* is posted empty and the other shipping fields are not posted at all; shipsame must
  // fill both kinds.
  const Answer placed = Shop(Plus(Billing(), {{"shipsame", "yes"}, {"shipname*", ""}, {"checkout", "Go"}}));
  ASSERT_TRUE(placed.new_order) << placed.body;
  const Fields& kept = placed.order.fields;
  EXPECT_EQ(FieldValue(kept, "shipname*"), "Ann Lee");
  // The kept shipping fields here have no star, although the billing fields they come from do.
  EXPECT_EQ(FieldValue(kept, "shipadd1"), "1 Main St") << "a shipping field the page sent nothing for";
  EXPECT_EQ(FieldValue(kept, "shipstate"), "Ohio");
  EXPECT_EQ(FieldValue(kept, "shipphone1"), "555-0100");
}

TEST_F(CheckoutJourneyTest, MissingFieldsAreNamedByTheirLabelsAndWhatWasTypedComesBack) {
  OpenShop();
  AddTea();
  // The page marks billname required: leaving the field out of the post
  // does not get past it.
  Fields typed = Billing();
  // Removes billname*, the first entry of Billing().
  typed.erase(typed.begin());
  // Only the shipping name is typed and shipsame is not sent, so every other required shipping
  // field is missing.
  typed.push_back({"shipname*", "Bo"});
  typed.push_back({"checkout", "Go"});
  const Answer refused = Shop(typed);
  EXPECT_EQ(refused.status, 422);
  EXPECT_FALSE(refused.new_order);
  // The billing label comes first, then the shipping labels in page order. Name (Ship To) is
  // absent because "Bo" was typed, and fields with no star, such as Address2, are not asked for.
  EXPECT_THAT(refused.body,
              HasSubstr("Please fill in: Name (Bill To), Company (Ship To), Address1 (Ship To), City (Ship To), "
                        "State (Ship To), Zip (Ship To), Phone (Ship To)."));
  // Typed values are given back to the page; the card number is not.
  EXPECT_THAT(refused.body, HasSubstr("[\"shipname*\", \"Bo\"]"));
  EXPECT_THAT(refused.body, HasSubstr("[\"billcity*\", \"Dayton\"]"));
  // Not even the first four digits of the card number appear anywhere in the refusal.
  EXPECT_THAT(refused.body, Not(HasSubstr("4111")));
  // Every control is named for the shopper.
  EXPECT_THAT(refused.body, HasSubstr("[\"shipsame\", \"Same As Billing\"]"));
  EXPECT_THAT(refused.body, HasSubstr("[\"cardexpire*\", \"Expiration Date\"]"));
}

TEST(CheckoutFieldsTest, LabelsComeFromThePage) {
  // Each field's required flag is read from the page. Its label is the row's caption with the
  // section in brackets where the page has one, as Name (Bill To) and Name (Ship To) show.
  const std::vector<CheckoutField> fields = CheckoutFields(GeneratedPage("fp"));
  struct Case {
    const char* name;
    const char* label;
    bool required;
  } cases[] = {{"billname*", "Name (Bill To)", true}, {"shipname*", "Name (Ship To)", true},
               {"billadd2", "Address2 (Bill To)", false}, {"billzip*", "Zip (Bill To)", true},
               {"billemail*", "Email", true}, {"shipsame", "Same As Billing", false},
               {"cardtype*", "Payment Type", true}, {"comments", "Comments", false}};
  for (const Case& c : cases) {
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const CheckoutField& f) { return f.name == c.name; });
    // An ASSERT here stops the whole test at the first name that was not found, so no later case
    // dereferences end().
    ASSERT_NE(it, fields.end()) << c.name;
    EXPECT_EQ(it->label, c.label) << c.name;
    EXPECT_EQ(it->required, c.required) << c.name;
  }
}

// The cases pin down how the parser behaves: an unfinished row or a control outside any row falls
// back to the name without its star as the label; an unfinished tag or quote gives nothing; tag
// and attribute names match in any case; hidden and submit inputs are skipped, while select
// counts; text after a control in the first cell becomes its label; a comma list in the caption is
// shared out over the controls only when the counts match, otherwise every control gets the whole
// caption; and a control with no name is dropped.
TEST(CheckoutFieldsTest, HostilePagesGiveWhatTheyHold) {
  struct Case {
    const char* name;
    std::string page;
    std::string fields;  // name=label, with "!" for required, ";" after each
  } cases[] = {
      {"Empty", "", ""},
      // Still required: what the page holds is enforced even when its
      // markup is broken.
      {"RowNeverEnds", "<tr><td>Name:</td><td><input name=\"a*\">", "a*=a!;"},
      {"TagNeverEnds", "<input name=\"a*\"", ""},
      {"QuoteNeverEnds", "<input name=\"a*>", ""},
      {"OutsideARow", "<p><input type=\"text\" name=\"a*\"></p>", "a*=a!;"},
      {"UnquotedAndSingleQuoted", "<tr><td>City, Zip:</td><td><input name=c><INPUT NAME='z'></td></tr>", "c=City;z=Zip;"},
      {"ButtonsAndHiddenAreNotFields",
       "<tr><td>X:</td><td><input type=hidden name=h><input type=SUBMIT name=s><select name=\"q\"></td></tr>", "q=X;"},
      {"ControlInTheFirstCell", "<tr><td><input type=checkbox name=k>Keep me</td><td></td></tr>", "k=Keep me;"},
      {"PartsThatDoNotMatchTheControls", "<tr><td>A, B, C:</td><td><input name=a><input name=b></td></tr>",
       "a=A, B, C;b=A, B, C;"},
      {"NoName", "<tr><td>X:</td><td><input type=text></td></tr>", ""},
  };
  for (const Case& c : cases) {
    std::string got;
    // A required field a* labelled a is written as "a*=a!;".
    for (const CheckoutField& f : CheckoutFields(c.page)) got += f.name + "=" + f.label + (f.required ? "!;" : ";");
    EXPECT_EQ(got, c.fields) << c.name;
  }
}

TEST_F(CheckoutJourneyTest, OrderIsPlacedOnlyAtTheTotalTheShopperSaw) {
  OpenShop();
  AddTea();
  const Answer page = Shop({{"zovaction", "checkoutpage"}});
  // The shown total travels back in the hidden zovtotal field.
  EXPECT_THAT(page.body, HasSubstr("name=\"zovtotal\" value=\"$35.00\""));
  // Air chosen on the checkout page: the new total is shown, nothing placed.
  const Fields confirmed = Plus(Billing(), {{"shipsame", "yes"}, {"zovshipchoice", "1"}, {"checkout", "Go"}});
  // The post asks for Air but still carries the $35.00 total the shopper saw, so the order is
  // refused with 409 rather than placed at a different amount.
  const Answer changed = Shop(Plus(confirmed, {{"zovtotal", "$35.00"}}));
  EXPECT_EQ(changed.status, 409);
  EXPECT_FALSE(changed.new_order);
  // 3 × $10 + $15 Air = $45.00.
  EXPECT_THAT(changed.body, HasSubstr("Your order total is now $45.00."));
  EXPECT_THAT(changed.body, HasSubstr("<option value=\"1\" selected>Air ($15.00)</option>"));
  // The new total goes into the hidden field, so posting the refreshed page places the order.
  EXPECT_THAT(changed.body, HasSubstr("name=\"zovtotal\" value=\"$45.00\""));
  const Answer placed = Shop(Plus(confirmed, {{"zovtotal", "$45.00"}}));
  ASSERT_TRUE(placed.new_order);
  EXPECT_EQ(FieldValue(placed.order.fields, "total"), "$45.00");
}

TEST_F(CheckoutJourneyTest, CheckOutKeepsWhatTheCartShowsWithoutUpdate) {
  OpenShop();
  AddTea();
  // Air and a quantity of 2 chosen in the cart, then straight to Check Out.
  const Answer page = Shop({{"zovaction", "updatecart"}, {"qty0", "2"}, {"zovshipchoice", "1"}, {"zovcheckout", "Check Out"}});
  ASSERT_EQ(page.status, 200);
  // Quantity 2 with Air also comes to $35 (2 × $10 + $15), the same total as three teas by Ground.
  // That is why the selected Air option is checked as well as the total.
  EXPECT_THAT(page.body, HasSubstr("<option value=\"1\" selected>Air ($15.00)</option>"));
  EXPECT_THAT(page.body, HasSubstr("Total:</th><td><b>$35.00</b>"));
}

TEST_F(CheckoutJourneyTest, CartQuantitiesAndTheWayBack) {
  AddTea();
  // No OpenShop in this test. The referer given here is what the cart later links back to.
  Shop({{"additem", "Buy"}, {"sku", "M1"}, {"price", "$4"}}, "http://127.0.0.2:8000/shop.html");
  // Twenty digits is more than a 64-bit integer holds; the answer is a 400 naming the limit, not a
  // wrapped number.
  Answer cart = Shop({{"zovaction", "updatecart"}, {"qty0", "99999999999999999999"}});
  EXPECT_EQ(cart.status, 400);
  EXPECT_THAT(cart.body, HasSubstr("The quantity may be at most 100000."));
  cart = Shop({{"zovaction", "updatecart"}, {"qty0", "0"}});
  EXPECT_EQ(cart.status, 200);
  EXPECT_THAT(cart.body, Not(HasSubstr("<td>T1</td>")));
  EXPECT_THAT(cart.body, HasSubstr("<td>M1</td>"));
  EXPECT_THAT(cart.body, HasSubstr("<a href=\"http://127.0.0.2:8000/shop.html\">Continue Shopping</a>"));
  // Every control of the cart is named.
  EXPECT_THAT(cart.body, HasSubstr("aria-label=\"Quantity of M1\""));
  EXPECT_THAT(cart.body, HasSubstr("aria-label=\"Remove M1\""));
}

TEST_F(CheckoutJourneyTest, ConfirmationAndOrderListShowTheNumberAndTime) {
  OpenShop();
  AddTea();
  const Answer placed = Shop(Plus(Billing(), {{"shipsame", "yes"}, {"checkout", "Go"}}));
  ASSERT_TRUE(placed.new_order);
  const std::string number = FieldValue(placed.order.fields, "ordernumber");
  // "Q-" followed by exactly eight uppercase hex digits.
  EXPECT_THAT(number, ContainsRegex("^Q-[0-9A-F]{8}$"));
  // Minutes are the finest unit shown, and the time is always in UTC; the regex accepts only years
  // from 2000 to 2099.
  EXPECT_THAT(FieldValue(placed.order.fields, "ordered"),
              ContainsRegex("^20[0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9] UTC$"));
  EXPECT_THAT(placed.body, HasSubstr("Order number: " + number));
  EXPECT_THAT(placed.body, HasSubstr("Placed: " + FieldValue(placed.order.fields, "ordered")));
}

TEST_F(CheckoutJourneyTest, TextOutsideTheCodePageComesBackAsTyped) {
  OpenShop();
  // A merchant's UTF-8 page: the description comes as UTF-8.
  const Answer cart = Shop({{"additem", "Buy"}, {"sku", "G1"}, {"description", "\xCE\xA4\xCF\x83\xCE\xAC\xCE\xB9 caf\xC3\xA9"},
                            {"price", "$4"}});
  // Characters the code page lacks become decimal references; one it has becomes its single
  // Windows-1252 byte.
  EXPECT_THAT(cart.body, HasSubstr("<td>&#932;&#963;&#940;&#953; caf\xE9</td>"));
  // The service's own page posts Windows-1252: a Greek name comes as
  // references, which are characters, not text to escape again.
  const Answer placed = Shop(Plus(Billing(), {{"shipsame", "yes"}, {"checkout", "Go"}}));
  ASSERT_TRUE(placed.new_order);
  const Answer greek = Shop({{"additem", "Buy"}, {"sku", "G2"}, {"description", "&#913;&#955;&#943;&#954;&#951; <b>"},
                             {"price", "$4"}});
  // Arriving references stay as they are, while the markup next to them is escaped.
  EXPECT_THAT(greek.body, HasSubstr("<td>&#913;&#955;&#943;&#954;&#951; &lt;b&gt;</td>"));
}

TEST(ShopperTextTest, FormsAreReadInTheirEncoding) {
  struct Case {
    const char* name;
    Fields posted;
    std::string kept;
  } cases[] = {
      {"Utf8Greek", {{"n", "\xCE\x91"}}, "&#913;"},
      {"Utf8InTheCodePage", {{"n", "caf\xC3\xA9 \xE2\x82\xAC"}}, "caf\xE9 \x80"},
      {"Utf8BeyondTheBasicPlane", {{"n", "\xF0\x9F\x98\x80"}}, "&#128512;"},
      {"CodePageKept", {{"n", "caf\xE9"}}, "caf\xE9"},
      {"ReferencesKept", {{"n", "&#913;"}}, "&#913;"},
      {"NamedCodePageKeepsUtf8LookingBytes", {{"_charset_", "windows-1252"}, {"n", "\xC3\xA9"}}, "\xC3\xA9"},
      {"NamedUtf8", {{"_charset_", "UTF-8"}, {"n", "\xCE\x91"}}, "&#913;"},
      {"MixedIsTheCodePage", {{"a", "\xE9"}, {"n", "\xCE\x91"}}, "\xCE\x91"},
      {"OverlongIsNotUtf8", {{"n", "\xC0\xAF"}}, "\xC0\xAF"},
      {"SurrogateIsNotUtf8", {{"n", "\xED\xA0\x80"}}, "\xED\xA0\x80"},
      {"CutShortIsNotUtf8", {{"n", "\xCE"}}, "\xCE"},
      {"BeyondUnicodeIsNotUtf8", {{"n", "\xF4\x90\x80\x80"}}, "\xF4\x90\x80\x80"},
  };
  for (const Case& c : cases) {
    // The form is judged as a whole. A named _charset_ decides the encoding; otherwise the form is
    // read as UTF-8 only if every value is valid UTF-8. One code-page byte elsewhere, as in
    // MixedIsTheCodePage, keeps every value as raw bytes. Overlong, surrogate, truncated and
    // above-Unicode sequences count as not UTF-8.
    const Fields kept = ShopperFields(c.posted);
    EXPECT_EQ(FieldValue(kept, "n"), c.kept) << c.name;
    // _charset_ is consumed and never kept as a field.
    EXPECT_EQ(FieldValue(kept, "_charset_"), "") << c.name;
  }
}

TEST(ShopperTextTest, PagesShowReferencesAsCharacters) {
  struct Case {
    const char* text;
    const char* html;
  } cases[] = {{"&#913;", "&#913;"},           {"&#x391;&#X3a9;", "&#x391;&#X3a9;"}, {"a&b", "a&amp;b"},
               {"&#;", "&amp;#;"},              {"&#1114112;", "&amp;#1114112;"},   {"&#0;", "&amp;#0;"},
               {"&#913", "&amp;#913"},          {"<&#913;>", "&lt;&#913;&gt;"},     {"&#12345678;", "&amp;#12345678;"}};
  // Only a whole numeric reference (decimal, or hex with x or X) from 1 up to 1114111 (0x10FFFF)
  // passes unescaped. An empty, zero, unterminated, too large or over-long one has its '&'
  // escaped.
  for (const Case& c : cases) EXPECT_EQ(HtmlEscape(c.text), c.html) << c.text;
  EXPECT_EQ(JsString("Ann \"&#913;\" caf\xE9 </script>&#128512;"),
            "\"Ann \\u0022\\u0391\\u0022 caf\\u00E9 \\u003C/script\\u003E\\uD83D\\uDE00\"");
}

// The first two cases send no correct password and still get the login form rather than a refusal;
// only the wrong password is refused. Every case gets the account filled in and a labelled
// password box.
TEST(OrdersLoginTest, TheFirstViewAsksWithTheAccountFilled) {
  Accounts accounts;
  accounts.Add(kMerchant, {"pw", ""});
  Sandbox sandbox(std::move(accounts), State());
  struct Case {
    const char* name;
    Fields form;
    bool refused;
  } cases[] = {
      {"Button", {{"merchant", kMerchant}, {"zovaction", "getorders"}, {"getorders", "My Orders"}}, false},
      {"BrowserQuery", {{"m", Encode64(kMerchant)}, {"p", ""}, {"f", "getorders"}}, false},
      {"WrongPassword", {{"merchant", kMerchant}, {"password", "no"}, {"zovaction", "getorders"}}, true},
  };
  for (const Case& c : cases) {
    const Answer answer = sandbox.Retrieve(c.form);
    EXPECT_THAT(answer.body, HasSubstr("name=\"merchant\" value=\"1234\"")) << c.name;
    // Compares whether the incorrect-login marker is present with whether the case expects a
    // refusal.
    EXPECT_EQ(answer.body.find(kIncorrectLoginMarker) != std::string::npos, c.refused) << c.name;
    EXPECT_THAT(answer.body, Not(HasSubstr(kNotChangedMarker))) << c.name;
    EXPECT_THAT(answer.body, HasSubstr("<label for=\"password\">")) << c.name;
  }
}

}  // namespace
}  // namespace quillcart::sandbox
