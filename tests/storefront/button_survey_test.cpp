/*
 * Exercises SurveyStoreButtons, which scans a page's HTML for store forms and reports one
 * SurveyedButton per form found. Each report gives the form's kind, a verdict on its action
 * address against the order and retrieve endpoints, a protection verdict made with the key passed
 * in, whether it names another merchant, its problems, its fields and the line it starts on. Pages
 * are built from hand-written forms and from one protected button written by BuildPurchaseButton
 * under the key "k3y". Forms of other kinds, such as a search form, are not reported.
 */
#include "storefront/button_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/encodings.h"
#include "storefront/purchase_fields.h"
#include "tests/storefront/button_fixture.h"

namespace quillcart {
namespace {

using testing::ButtonTest;
using testing::Hidden;

// Passed to every survey as the current endpoints; a form posting anywhere else is judged legacy
// or foreign.
const char* const kOrder = "http://cart.quillcart.example/o/order.dll";
const char* const kRetrieve = "https://cart.quillcart.example/g/getorders.dll";

// Puts CR LF after the opening tag and after </form>, so each form built here spans two line ends.
std::string Form(const std::string& action, const std::string& inside) {
  return "<form method=\"POST\" action=\"" + action + "\">\r\n" + inside + "</form>\r\n";
}

// An unprotected purchase form with merchant, sku, description and price fields and an "additem"
// submit. The action defaults to the current order endpoint.
std::string PlainPurchase(const std::string& merchant, const std::string& action = kOrder) {
  return Form(action, Hidden("merchant", merchant) + Hidden("sku", "B1") + Hidden("description", "Mug") +
                          Hidden("price", "$2") + "<input type=\"submit\" name=\"additem\" value=\"Buy\">");
}

// One page that must yield exactly one button, with every verdict expected for it; problems lists
// texts in the order reported.
struct SurveyCase {
  const char* name;
  std::string page;
  StoreFormKind kind;
  EndpointVerdict endpoint;
  ProtectionVerdict protection;
  bool other_merchant;
  std::vector<std::string> problems;
};

class ButtonSurveyTest : public ButtonTest {
 protected:
  // A protected purchase button written by the writer itself.
  std::string Protected() {
    ProtectWith("k3y");
    PurchaseBuild build = BuildPurchaseButton("", "1234", "", {{"sku", "S1"}, {"description", "Tee"}, {"price", "9"}});
    EXPECT_EQ(build.problem, "");
    WriteAccountValue("Security", "");
    return build.html;
  }
};

TEST_F(ButtonSurveyTest, EachCaseIsNamed) {
  const std::string good = Protected();
  std::string tampered = good;
  // The shopper-visible price changed by hand: its enciphered text no longer
  // sums to zovkey.
  std::string price = "name=\"price\" value=\"";
  // The value runs from just after the opening quote up to the next quote. The replacement is
  // built the way an enciphered value is, under the same key, so the expected verdict is
  // kMismatch, not plain.
  std::size_t at = tampered.find(price) + price.size();
  tampered.replace(at, tampered.find('"', at) - at, "~" + Encode64(Rc4Text("k3y", "$1")));
  // Another merchant's form still has a current endpoint, and only other_merchant tells it apart.
  // An upper-case, numbered OPENSHOPCART name still counts as view cart. A form with no end tag,
  // and one whose "</form" lacks its ">", each yield one button with a problem, and the search
  // form after the second is not counted.
  const std::vector<SurveyCase> cases = {
      {"plain current", PlainPurchase("1234"), StoreFormKind::kPurchase, EndpointVerdict::kCurrent,
       ProtectionVerdict::kPlain, false, {}},
      {"legacy endpoint", PlainPurchase("1234", "http://cgi.quillcart-legacy.example/scripts/zoviis.dll"),
       StoreFormKind::kPurchase, EndpointVerdict::kLegacy, ProtectionVerdict::kPlain, false, {}},
      {"foreign endpoint", PlainPurchase("1234", "http://evil.example/steal"), StoreFormKind::kPurchase,
       EndpointVerdict::kForeign, ProtectionVerdict::kPlain, false, {}},
      {"another merchant", PlainPurchase("9999"), StoreFormKind::kPurchase, EndpointVerdict::kCurrent,
       ProtectionVerdict::kPlain, true, {}},
      {"protected and intact", good, StoreFormKind::kPurchase, EndpointVerdict::kCurrent, ProtectionVerdict::kMatch,
       false, {}},
      {"protected and altered", tampered, StoreFormKind::kPurchase, EndpointVerdict::kCurrent,
       ProtectionVerdict::kMismatch, false, {}},
      {"view cart, numbered name", Form(kOrder, Hidden("merchant", "1234") + "<input type=submit name=OPENSHOPCART3 value=Cart>"),
       StoreFormKind::kViewCart, EndpointVerdict::kCurrent, ProtectionVerdict::kPlain, false, {}},
      {"get orders", Form(kRetrieve, Hidden("merchant", "1234") + "<input type=submit name=getorders value=Orders>"),
       StoreFormKind::kGetOrders, EndpointVerdict::kCurrent, ProtectionVerdict::kPlain, false, {}},
      {"no merchant, no price", Form(kOrder, Hidden("sku", "B1") + Hidden("description", "Mug") +
                                                 "<input type=submit name=additem>"),
       StoreFormKind::kPurchase, EndpointVerdict::kCurrent, ProtectionVerdict::kPlain, false,
       {"no merchant field", "no price field"}},
      {"unterminated form", "<FORM action=\"" + std::string(kOrder) + "\">" + Hidden("merchant", "1234") +
                                "<input type=submit name=getorders>",
       StoreFormKind::kGetOrders, EndpointVerdict::kCurrent, ProtectionVerdict::kPlain, false,
       {"the form has no </form>"}},
      {"end tag unfinished before the next form",
       "<form method=\"POST\" action=\"" + std::string(kOrder) + "\">" + Hidden("merchant", "1234") +
           "<input type=submit name=getorders></form\r\n<form action=\"/search\"><input name=q></form>",
       StoreFormKind::kGetOrders, EndpointVerdict::kCurrent, ProtectionVerdict::kPlain, false,
       {"the form has no </form>"}},
  };
  // Each page must give exactly one button; the trace names the failing case.
  for (const SurveyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SurveyedButton> found = SurveyStoreButtons(c.page, "k3y", "1234", kOrder, kRetrieve);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, c.kind);
    EXPECT_EQ(found[0].endpoint, c.endpoint) << EndpointVerdictName(found[0].endpoint);
    EXPECT_EQ(found[0].protection, c.protection) << ProtectionVerdictName(found[0].protection);
    EXPECT_EQ(found[0].other_merchant, c.other_merchant);
    EXPECT_EQ(found[0].problems, c.problems);
  }
}

// With the key, the sku field comes back deciphered as "S1". With an empty key the same page gets
// kNoKey.
TEST_F(ButtonSurveyTest, ProtectedValuesAreDecipheredOnlyWithTheKey) {
  const std::string page = Protected();
  std::vector<SurveyedButton> with_key = SurveyStoreButtons(page, "k3y", "1234", kOrder, kRetrieve);
  ASSERT_EQ(with_key.size(), 1u);
  bool saw_sku = false;
  for (const auto& [name, value] : with_key[0].fields) {
    if (name == "sku") {
      saw_sku = true;
      EXPECT_EQ(value, "S1");
    }
  }
  EXPECT_TRUE(saw_sku);
  std::vector<SurveyedButton> without = SurveyStoreButtons(page, "", "1234", kOrder, kRetrieve);
  EXPECT_EQ(without[0].protection, ProtectionVerdict::kNoKey);
}

TEST_F(ButtonSurveyTest, PagesOfBothEditorsAndOtherFormsCountRight) {
  const std::string page = "<html><body><form action=\"/search\"><input name=q></form>\r\n"
                           "<!--webbot bot=\"zovpur\" -->" + PlainPurchase("1234") + "<!--webbot bot=\"zovpur\" endspan -->"
                           "<zovshop>" + Form(kOrder, Hidden("merchant", "1234") + "<input type=submit name=openshopcart>") +
                           "</zovshop><p>Uniform information</p></body></html>";
  std::vector<SurveyedButton> found = SurveyStoreButtons(page, "", "1234", kOrder, kRetrieve);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, StoreFormKind::kPurchase);
  EXPECT_EQ(found[0].line, 2);
  EXPECT_EQ(found[1].kind, StoreFormKind::kViewCart);
}

// Lines are counted from 1 as the scan moves down the page: buttons on one
// line share it, other forms and CR LF or LF line ends move it on alike.
TEST_F(ButtonSurveyTest, EachButtonHasTheLineItStartsOn) {
  // cart spans two line ends, while one_line_cart has none inside it, so the two show how a
  // button's own line ends move the count.
  const std::string cart = Form(kOrder, Hidden("merchant", "1234") + "<input type=submit name=openshopcart>");
  const std::string one_line_cart = "<form action=\"" + std::string(kOrder) + "\"><input type=hidden name=merchant "
                                    "value=1234><input type=submit name=openshopcart></form>";
  struct Case {
    const char* name;
    std::string page;
    std::vector<int> lines;
  };
  for (const Case& c : std::vector<Case>{
           {"first line", one_line_cart + "\r\n<p>x</p>", {1}},
           {"two on one line", "<p>a</p>\n\n" + one_line_cart + " " + one_line_cart + "\n", {3, 3}},
           {"after another form", "<form action=/s>\n<input name=q>\n</form>\n" + one_line_cart, {4}},
           {"lines of the buttons themselves", cart + cart + "\n" + cart, {1, 3, 6}},
           {"no line end at all", one_line_cart + one_line_cart, {1, 1}},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<int> lines;
    for (const SurveyedButton& b : SurveyStoreButtons(c.page, "", "1234", kOrder, kRetrieve)) lines.push_back(b.line);
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace quillcart
