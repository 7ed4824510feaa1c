// The shop behind the order endpoint: carts, refused buttons, checkout.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "services/button_check.h"
#include "services/encodings.h"
#include "tests/support/protected_purchase.h"
#include "sandbox/shop/cart.h"
#include "sandbox/shop/checkout.h"
#include "sandbox/shop/sandbox.h"

namespace quillcart::sandbox {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Merchant id that Reset registers and that Shop adds to any form whose merchant field is missing
// or empty.
constexpr const char* kMerchant = "1234";
// Private key the default account holds, since the constructor calls Reset(kKey); it is also the
// key the helpers below encipher with, so their buttons pass the check unless a case changes the
// key or the fields.
constexpr const char* kKey = "PrivKey";

// A purchase form as the button writer protects it under `key`: the
// protected fields enciphered and summed into zovkey.
Fields ProtectedPurchase(const std::string& key, const Fields& plain, const Fields& more = {}) {
  // The fields come in a fixed order: the shop and button fields, then what ProtectFields returns
  // (the enciphered fields and their zovkey), then `more`; so anything passed in `more` lies after
  // zovkey and outside its sum.
  Fields form = {{"merchant", kMerchant}, {"merchantname", "Acme"}, {"additem", "Add to Shopping Cart"}};
  // ProtectFields sees only `plain`, so the sum and ciphertext depend on `key`; protecting under a
  // key the account does not hold is what the ForeignKey case relies on to be refused as altered.
  const Fields protected_fields = testing::ProtectFields(key, plain);
  form.insert(form.end(), protected_fields.begin(), protected_fields.end());
  form.insert(form.end(), more.begin(), more.end());
  return form;
}

// The sample product: "$12.5" shows as $12.50 per unit, and the angle brackets in the description
// let the tests check that the cart page escapes them as &lt;mug&gt;.
const Fields kMug = {{"sku", "B1"}, {"price", "$12.5"}, {"description", "Blue <mug>"}, {"weight", "1"},
                     {"ship_free", "no"}, {"zov_minimumquantity", "no"}, {"taxable", "yes"}};

// Keeps only the name=value pair before the first ';', dropping attributes such as HttpOnly; with
// no ';' find gives npos and substr keeps the whole header.
std::string CookieOf(const Answer& answer) {
  return answer.set_cookie.substr(0, answer.set_cookie.find(';'));
}

class ShopTest : public ::testing::Test {
 protected:
  // The member must be built before the body runs, so it starts with empty accounts and state and
  // is then replaced by Reset with the real account.
  ShopTest() : sandbox_(Accounts(), State()) { Reset(kKey); }

  // Rebuilds the sandbox with a single account, password "pw" (the one Upload sends) and the given
  // key, and forgets the cookie so the next Shop starts a new cart.
  void Reset(const std::string& key, State state = State()) {
    Accounts accounts;
    accounts.Add(kMerchant, {"pw", key});
    sandbox_ = Sandbox(std::move(accounts), std::move(state));
    cookie_.clear();
  }

  // Posts as one shopper, keeping the cart cookie.
  Answer Shop(Fields form) {
    // A form that already names a merchant keeps its own; otherwise the test merchant goes in
    // front.
    if (FieldValue(form, "merchant").empty()) form.insert(form.begin(), {"merchant", kMerchant});
    // On the first call cookie_ is empty; afterwards it is the name=value pair from the last
    // Set-Cookie, so every Shop in a test acts as one shopper.
    Answer answer = sandbox_.Order(form, cookie_);
    // Only an answer that sets a cookie replaces the stored one; an answer without it leaves the
    // shopper on the cart they had.
    if (!answer.set_cookie.empty()) cookie_ = CookieOf(answer);
    return answer;
  }

  void Upload(const std::string& action, const Fields& more) {
    // The password matches the one Reset registers; zovaction chooses which setting the rest of
    // the form uploads.
    Fields form = {{"merchant", kMerchant}, {"password", "pw"}, {"zovaction", action}};
    form.insert(form.end(), more.begin(), more.end());
    // The body must carry kChangedMarker for the upload to count; a failed ASSERT here returns
    // only from Upload, not from the calling test, and the action is streamed so the failure names
    // which upload broke.
    ASSERT_THAT(sandbox_.Admin(form).body, HasSubstr(kChangedMarker)) << action;
  }

  Sandbox sandbox_;
  std::string cookie_;
};

TEST_F(ShopTest, ProtectedButtonReachesTheCartDeciphered) {
  // The quantity rides as a plain field after zovkey, outside the sum, and is still taken.
  const Answer answer = Shop(ProtectedPurchase(kKey, kMug, {{"zov_quantity_input", "2"}}));
  EXPECT_EQ(answer.status, 200);
  EXPECT_THAT(answer.set_cookie, HasSubstr(std::string(kCartCookie) + "="));
  EXPECT_THAT(answer.set_cookie, HasSubstr("HttpOnly"));
  EXPECT_THAT(answer.body, HasSubstr("<td>Blue &lt;mug&gt;</td>"));
  // Unit $12.50 and line total 2 x $12.50 = $25.00.
  EXPECT_THAT(answer.body, HasSubstr("<td>$12.50</td><td>$25.00</td>"));
  EXPECT_THAT(answer.body, HasSubstr("<!DOCTYPE html>"));
  // Putting an item in the cart must not report a change of stored state.
  EXPECT_FALSE(answer.state_changed) << "a cart is not an order";
}

// name becomes the test-name suffix through the lambdas in the INSTANTIATE calls; says is a
// substring the 400 page must contain.
struct RefusedCase {
  const char* name;
  Fields form;
  const char* says;
};

class RefusedButtonTest : public ShopTest, public ::testing::WithParamInterface<RefusedCase> {};

// The second Shop reuses whatever cookie the refused post set, so it shows the very cart that post
// would have filled.
TEST_P(RefusedButtonTest, GetsAClearPageAndLeavesTheCartEmpty) {
  const Answer answer = Shop(GetParam().form);
  EXPECT_EQ(answer.status, 400);
  EXPECT_THAT(answer.body, HasSubstr(GetParam().says));
  EXPECT_THAT(Shop({{"openshopcart", "View"}}).body, HasSubstr("Your cart is empty."));
}

// Swaps the price for another value enciphered under the right key: it deciphers cleanly, but it
// no longer matches the zovkey sum made over $12.5, so the button is refused as altered.
Fields Tampered() {
  Fields form = ProtectedPurchase(kKey, kMug);
  for (auto& [name, value] : form) {
    // Prefixed with ~ and enciphered exactly as ProtectedOption builds values, so only the sum can
    // tell it from the real price.
    if (name == "price") value = "~" + Encode64(Rc4Text(kKey, "$0.01"));
  }
  return form;
}

Fields WithoutZovkey() {
  Fields form = ProtectedPurchase(kKey, kMug);
  // Erase-remove drops every zovkey field and leaves the enciphered fields in place; they are then
  // refused as arriving without their check.
  form.erase(std::remove_if(form.begin(), form.end(), [](const auto& f) { return f.first == "zovkey"; }), form.end());
  return form;
}

// An unprotected button for sku P1 at $2. Each field in `more` overwrites the same-named defaults
// or is appended, so Plain({{"price", "1,000"}}) is sku P1 priced "1,000".
Fields Plain(Fields more) {
  Fields form = {{"additem", "Buy"}, {"sku", "P1"}, {"price", "$2"}};
  for (auto& field : more) {
    bool replaced = false;
    for (auto& held : form) {
      // The comma operator does both assignments; every held field of that name is overwritten,
      // not only the first.
      if (held.first == field.first) held.second = field.second, replaced = true;
    }
    if (!replaced) form.push_back(field);
  }
  return form;
}

// A protected option as the writer enciphers it: outside the zovkey sum.
std::pair<std::string, std::string> ProtectedOption(const std::string& name, const std::string& value) {
  // Enciphered under kKey but never passed through ProtectFields, so it carries no share of the
  // zovkey sum.
  return {name, "~" + Encode64(Rc4Text(kKey, value))};
}

// The mug with one more field, plain, among its protected ones.
Fields WithPlain(const std::string& name, const std::string& value) {
  // The extra field is appended after zovkey, so it arrives plain and outside the sum.
  return ProtectedPurchase(kKey, kMug, {{name, value}});
}

// Every field plain, and zovkey the plain sum: anyone can work it out.
Fields PlainZovkey() {
  Fields form = {{"merchant", kMerchant}, {"additem", "Add to Shopping Cart"}};
  form.insert(form.end(), kMug.begin(), kMug.end());
  form.emplace_back("zovkey", ProtectionSumBytes(kMug));
  return form;
}

// A second protected price before the button's own, both in the sum, so
// that the check still holds.
Fields DoubledPrice() {
  // $0.01 goes ahead of kMug's $12.5 in the plain list, so both prices are enciphered and summed
  // and the sum holds; the refusal must come from the repeated name alone.
  Fields plain = {{"price", "$0.01"}};
  plain.insert(plain.end(), kMug.begin(), kMug.end());
  return ProtectedPurchase(kKey, plain);
}

// Two identical options, both enciphered and outside the sum, must be refused as a repeat rather
// than counted once.
Fields DoubledOption() {
  return ProtectedPurchase(kKey, kMug, {ProtectedOption("zov_prodoptions0", "-5;Small;1"),
                                        ProtectedOption("zov_prodoptions0", "-5;Small;1")});
}

// "PRICE" is inserted right after the merchant field and is not in the sum; it is expected to be
// refused as "price is sent twice", so names are compared without regard to letter case.
Fields DoubledInAnotherCase() {
  Fields form = ProtectedPurchase(kKey, kMug);
  form.insert(form.begin() + 1, {"PRICE", "~" + Encode64(Rc4Text(kKey, "$0.01"))});
  return form;
}

// The report's overflow: 1,000 options of +999999999 at a quantity of 100,000.
Fields ThousandHugeOptions() {
  // Option names run zov_prodoptions0, 2, ... 1998, so no name repeats; with the plain $2 price,
  // the product of options and quantity passes 64 bits.
  Fields more = {{"zov_quantity_input", "100000"}};
  for (int i = 0; i < 1000; ++i) more.emplace_back("zov_prodoptions" + std::to_string(2 * i), "+999999999;Big;1");
  return Plain(more);
}

// The lambda names each case by its name field, so a failing case is reported as
// Protection/RefusedButtonTest.GetsAClearPageAndLeavesTheCartEmpty/PlainZovkey.
INSTANTIATE_TEST_SUITE_P(
    Protection, RefusedButtonTest,
    ::testing::Values(RefusedCase{"PlainOptionOnAProtectedButton", WithPlain("zov_prodoptions0", "-12.5;Free;1"),
                                  "zov_prodoptions0 is not enciphered"},
                      RefusedCase{"PlainZovkey", PlainZovkey(), "is not enciphered"},
                      RefusedCase{"DoubledProtectedPrice", DoubledPrice(), "price is sent twice"},
                      RefusedCase{"DoubledProtectedOption", DoubledOption(), "zov_prodoptions0 is sent twice"},
                      RefusedCase{"DoubledInAnotherLetterCase", DoubledInAnotherCase(), "price is sent twice"}),
    [](const auto& info) { return std::string(info.param.name); });

// A comma is refused in every field that holds an amount or quantity, including a break's price.
// NegativeBreak is refused even at quantity 1, below the break at 2; $999999999 x 100000 passes
// the largest order.
INSTANTIATE_TEST_SUITE_P(
    Amounts, RefusedButtonTest,
    ::testing::Values(RefusedCase{"PriceWithAThousandsComma", Plain({{"price", "1,000"}}), "holds a comma"},
                      RefusedCase{"PriceWithDollarAndComma", Plain({{"price", "$1,299"}}), "holds a comma"},
                      RefusedCase{"OptionWithAComma", Plain({{"zov_prodoptions0", "+1,50;Big;1"}}), "holds a comma"},
                      RefusedCase{"QuantityWithAComma", Plain({{"zov_quantity_input", "1,000"}}), "holds a comma"},
                      RefusedCase{"WeightWithAComma", Plain({{"weight", "1,5"}}), "holds a comma"},
                      RefusedCase{"BreakWithAComma", Plain({{"quantity", "10-1,50;"}}), "holds a comma"},
                      RefusedCase{"NegativeBreak", Plain({{"price", "$50"}, {"quantity", "2--50.00;"}}), "below nothing"},
                      RefusedCase{"LineAboveTheLargestOrder",
                                  Plain({{"price", "$999999999"}, {"zov_quantity_input", "100000"}}),
                                  "at most $99,999,999.99"},
                      RefusedCase{"OptionsBeyondSixtyFourBits", ThousandHugeOptions(), "at most $99,999,999.99"}),
    [](const auto& info) { return std::string(info.param.name); });

// ForeignKey is protected under "Other" while the account holds kKey. A 20-digit quantity, beyond
// 64 bits, gets the same "at most 100000" message as 100001, and "1e3" is refused rather than read
// as 1000.
INSTANTIATE_TEST_SUITE_P(
    Buttons, RefusedButtonTest,
    ::testing::Values(RefusedCase{"TamperedPrice", Tampered(), "has been altered"},
                      RefusedCase{"ZovkeyRemoved", WithoutZovkey(), "without their check"},
                      RefusedCase{"ForeignKey", ProtectedPurchase("Other", kMug), "has been altered"},
                      RefusedCase{"PriceNotAnAmount", Plain({{"price", "$12abc"}}), "is not an amount"},
                      RefusedCase{"NegativePrice", Plain({{"price", "-3"}}), "is not an amount"},
                      RefusedCase{"NegativeQuantity", Plain({{"zov_quantity_input", "-2"}}), "more than 0"},
                      RefusedCase{"HugeQuantity", Plain({{"zov_quantity_input", "99999999999999999999"}}),
                                  "may be at most 100000"},
                      RefusedCase{"QuantityNotANumber", Plain({{"zov_quantity_input", "1e3"}}), "not a number"},
                      RefusedCase{"TooLargeQuantity", Plain({{"zov_quantity_input", "100001"}}), "at most 100000"},
                      RefusedCase{"FractionWhereWholeOnly",
                                  Plain({{"zov_quantity_input", "1.5"}, {"zov_disallowfractionalquantity", "yes"}}),
                                  "whole quantities only"},
                      RefusedCase{"OptionNotUnderstood", Plain({{"zov_prodoptions0", "Large"}}), "not understood"},
                      RefusedCase{"NoProduct", Fields{{"additem", "Buy"}, {"price", "$1"}}, "names no product"}),
    [](const auto& info) { return std::string(info.param.name); });

// Options travel enciphered, outside the sum, whichever mode enciphered them.
class ProtectedOptionsTest : public ShopTest, public ::testing::WithParamInterface<const char*> {};

// Runs once for each security mode, always with kKey. A plain -12.5 option on the protected mug is
// refused, while an enciphered +2 option gives $12.50 + $2.00 = $14.50 at quantity 1.
TEST_P(ProtectedOptionsTest, EncipheredOptionsAreTakenAndPlainOnesRefused) {
  Upload("uploadsecurity", {{"security", GetParam()}, {"encryptkey", kKey}, {"urlpath", ""}});
  // A plain -12.5 option would bring the $12.50 mug down to nothing.
  EXPECT_EQ(Shop(WithPlain("zov_prodoptions0", "-12.5;Free;1")).status, 400) << "a $0.00 mug";
  EXPECT_THAT(Shop({{"openshopcart", "View"}}).body, HasSubstr("Your cart is empty."));
  const Answer added = Shop(ProtectedPurchase(kKey, kMug, {ProtectedOption("zov_prodoptions0", "+2;Large;3")}));
  EXPECT_EQ(added.status, 200) << added.body;
  EXPECT_THAT(added.body, HasSubstr("<td>$14.50</td><td>$14.50</td>"));
}

// Each security mode named here runs the test once.
INSTANTIATE_TEST_SUITE_P(Modes, ProtectedOptionsTest, ::testing::Values("encrypt", "force"));

TEST_F(ShopTest, WithoutAKeyProtectedButtonsAreRefused) {
  // Reset also forgets the cookie, so the refused post starts a new cart under the changed
  // account.
  Reset("");
  const Answer answer = Shop(ProtectedPurchase(kKey, kMug));
  EXPECT_EQ(answer.status, 400);
  EXPECT_THAT(answer.body, HasSubstr("no private key"));
}

TEST_F(ShopTest, ForcedProtectionRefusesPlainButtons) {
  Upload("uploadsecurity", {{"security", "force"}, {"encryptkey", kKey}, {"urlpath", ""}});
  // Under "force" a plain button is refused, while a protected one from the same account is still
  // added.
  EXPECT_THAT(Shop(Plain({})).body, HasSubstr("protected buttons only"));
  EXPECT_EQ(Shop(ProtectedPurchase(kKey, kMug)).status, 200);
}

TEST_F(ShopTest, CartKeepsOptionsMessagesLocksAndChanges) {
  // Shirt at $10 with options +2 and -0.5, so its unit price is $11.50.
  Shop(Plain({{"sku", "T1"}, {"description", "Shirt"}, {"price", "$10"}, {"zov_prodoptions0", "+2;Large;3"},
              {"zov_prodoptions2", "-0.5;Plain;2"}, {"personalize", "Happy <day>"}}));
  // An image button sends its click position instead of its value.
  Shop({{"additem.x", "4"}, {"additem.y", "7"}, {"sku", "L1"}, {"price", "$3"}, {"quantity_lock", "5"},
        {"zov_quantity_input", "9"}});
  // Same sku, options and message as the first post, so it joins that line: 1 + 2 = 3 at $11.50 =
  // $34.50.
  Shop(Plain({{"sku", "T1"}, {"description", "Shirt"}, {"price", "$10"}, {"zov_prodoptions0", "+2;Large;3"},
              {"zov_prodoptions2", "-0.5;Plain;2"}, {"personalize", "Happy <day>"}, {"zov_quantity_input", "2"}}));
  // The viewshopcart action answers with the cart page, like openshopcart.
  Answer cart = Shop({{"zovaction", "viewshopcart"}});
  // The same product, options and message make one line of quantity 3.
  EXPECT_THAT(cart.body, HasSubstr("name=\"qty0\" size=\"4\" value=\"3\""));
  EXPECT_THAT(cart.body, HasSubstr("Large; Plain"));
  EXPECT_THAT(cart.body, HasSubstr("Message: Happy &lt;day&gt;"));
  EXPECT_THAT(cart.body, HasSubstr("<td>$11.50</td><td>$34.50</td>"));
  // The lock wins over zov_quantity_input 9: 5 x $3 = $15, and $34.50 + $15 = $49.50 is the sub
  // total checked next.
  EXPECT_THAT(cart.body, HasSubstr("<td>5</td><td>L1</td>")) << "a locked quantity is not an input";
  EXPECT_THAT(cart.body, HasSubstr("$49.50"));

  // Quantity inputs are numbered by line, shirt first; qty1 asks for 50, but the locked line keeps
  // 5.
  cart = Shop({{"zovaction", "updatecart"}, {"qty0", "1"}, {"qty1", "50"}});
  EXPECT_THAT(cart.body, HasSubstr("<td>$11.50</td><td>$11.50</td>"));
  EXPECT_THAT(cart.body, HasSubstr("<td>$3.00</td><td>$15.00</td>")) << "the lock holds";
  // A negative quantity is refused with 400, and the line keeps its last accepted quantity.
  cart = Shop({{"zovaction", "updatecart"}, {"qty0", "-1"}});
  EXPECT_EQ(cart.status, 400);
  EXPECT_THAT(cart.body, HasSubstr("more than 0"));
  // remove0 drops the first line; the locked L1 line stays.
  cart = Shop({{"zovaction", "updatecart"}, {"remove0", "yes"}});
  EXPECT_THAT(cart.body, Not(HasSubstr("T1")));
  EXPECT_THAT(cart.body, HasSubstr("L1"));
}

TEST_F(ShopTest, EachShopperHasTheirOwnCart) {
  Shop(Plain({}));
  const std::string first = cookie_;
  // An empty cookie, a path-like value, an empty value, an unknown id after another cookie, and
  // control bytes each get a new empty cart under a cookie other than the first shopper's.
  for (const char* cookie : {"", "quillcart_cart=../../x", "quillcart_cart=", "a=b; quillcart_cart=ZZ", "\x01;;="}) {
    const Answer answer = sandbox_.Order({{"merchant", kMerchant}, {"openshopcart", "View"}}, cookie);
    EXPECT_THAT(answer.body, HasSubstr("Your cart is empty.")) << cookie;
    EXPECT_NE(CookieOf(answer), first);
  }
  // The first shopper's cookie is still found after another name=value pair, and their P1 line is
  // still there.
  EXPECT_THAT(sandbox_.Order({{"merchant", kMerchant}}, "x=1; " + first).body, HasSubstr("P1"));
}

TEST_F(ShopTest, CartIsBounded) {
  // Each line has its own sku so none merge; the cart fills to exactly kMaxCartLines lines, and
  // the next is refused.
  for (std::size_t i = 0; i < kMaxCartLines; ++i) ASSERT_EQ(Shop(Plain({{"sku", std::to_string(i)}})).status, 200);
  const Answer full = Shop(Plain({{"sku", "one more"}}));
  EXPECT_EQ(full.status, 400);
  EXPECT_THAT(full.body, HasSubstr("as many as it can"));
}

TEST_F(ShopTest, CartPageWearsTheUploadedColours) {
  std::string colours;
  // 28 comma-separated values, every one -1 except index 4 and index 5; the expected style shows
  // index 4 as the text colour and index 5 as the background.
  for (int i = 0; i < 28; ++i) colours += (i ? "," : "") + std::string(i == 5 ? "255" : i == 4 ? "16711680" : "-1");
  Upload("uploadcolors", {{"colors", colours}});
  // 255 is red (red in the low byte), 16711680 blue.
  EXPECT_THAT(Shop({{"openshopcart", "View"}}).body,
              HasSubstr("style=\"color:#0000FF;background:#FF0000\">Your Shopping Cart"));
}

// A checkout form posting to the order endpoint, with both placeholders to fill; the names ending
// in * are the required fields, and the missing-field message drops the star.
constexpr const char* kCheckoutPage =
    "<form method=\"POST\" action=\"/o/order.dll\">\n<table>\n"
    "<tr><td><zovshiptext></zovshiptext></td><td><zovshipdata></zovshipdata></td></tr>\n"
    "<input type=\"text\" name=\"billname*\"><input type=\"text\" name=\"cardnumber*\">\n"
    "<input type=\"submit\" value=\"Submit\" name=\"checkout\">\n</table>\n</form>\n";

TEST_F(ShopTest, CheckoutFillsThePlaceholdersChecksRequiredFieldsAndStoresTheOrder) {
  Shop(Plain({{"price", "$10"}, {"zov_quantity_input", "3"}}));
  // 409 until a checkout page has been uploaded.
  EXPECT_EQ(Shop({{"zovaction", "checkoutpage"}}).status, 409) << "no checkout page uploaded";
  Upload("Accept New Checkout HTML", {{"checkouthtml", kCheckoutPage}});
  // Two shipping methods, Ground at index 0 and Air at index 1.
  Upload("uploadshipping", {{"discount", ""}, {"handling", ""}, {"insurance", ""}, {"minimum", ""},
                            {"shipping", "~type=0~chart=Ground = $5;\r\nAir = $15;\r\n"}});

  // Choice 1 is Air: 3 x $10 = $30 plus $15 gives $45.00.
  const Answer page = Shop({{"zovaction", "checkoutpage"}, {"zovshipchoice", "1"}});
  EXPECT_EQ(page.status, 200);
  EXPECT_THAT(page.body, HasSubstr("<td>Shipping Method:</td>"));
  EXPECT_THAT(page.body, HasSubstr("<option value=\"1\" selected>Air ($15.00)</option>"));
  EXPECT_THAT(page.body, HasSubstr("Order total: $45.00"));
  // Both placeholder tags are replaced, so none is left in the page.
  EXPECT_THAT(page.body, Not(HasSubstr("zovshipdata")));

  // A name of a single space counts as missing; the answer is 422 and no order is kept.
  const Answer missing = Shop({{"billname*", " "}, {"cardnumber*", "4111111111111111"}, {"checkout", "Submit"}});
  EXPECT_EQ(missing.status, 422);
  EXPECT_THAT(missing.body, HasSubstr("Please fill in: billname."));
  EXPECT_FALSE(missing.new_order);

  const Answer placed = Shop({{"billname*", "Ann"}, {"cardnumber*", "4111111111111111"}, {"checkout", "Submit"}});
  EXPECT_EQ(placed.status, 200);
  EXPECT_THAT(placed.body, HasSubstr("$45.00"));
  ASSERT_TRUE(placed.new_order);
  EXPECT_EQ(placed.merchant, kMerchant);
  const Order& order = placed.order;
  EXPECT_EQ(FieldValue(order.fields, "billname*"), "Ann");
  // The card number is kept masked to its last four digits: 12 stars then 1111.
  EXPECT_EQ(FieldValue(order.fields, "cardnumber*"), "************1111");
  EXPECT_EQ(FieldValue(order.fields, "item1"), "3 x P1  @ $10.00 = $30.00");
  EXPECT_EQ(FieldValue(order.fields, "shipping"), "Air ($15.00) $15.00");
  EXPECT_EQ(FieldValue(order.fields, "total"), "$45.00");

  // ClearCart with the answer's placed_cart empties the shopper's cart, as the following view
  // shows.
  sandbox_.ClearCart(placed.placed_cart);
  EXPECT_THAT(Shop({{"openshopcart", "View"}}).body, HasSubstr("Your cart is empty."));
}

// Every working out of the cart after the add applies the add's checks:
// the change is refused, the cart stays as it was and no order is kept.
struct RecomputeCase {
  const char* name;
  const char* price;
  // Uploaded before the product is added, so the add itself must pass under it.
  const char* shipping;  // uploaded before the product is added
  const char* later_shipping;  // uploaded after it, or nullptr
  // The post that makes the shop work out the cart again after the add.
  Fields post;
  // Expected status: 400 for a refused change to the cart, 409 when checkout is refused.
  int status;
  const char* says;
};

class RecomputedCartTest : public ShopTest, public ::testing::WithParamInterface<RecomputeCase> {};

// Sequence: checkout page, first shipping, the add at c.price, an optional second shipping, then
// c.post; that post must be refused, keep no order, and leave the cart at quantity 1 with method 0
// selected.
TEST_P(RecomputedCartTest, AppliesTheChecksOfTheAdd) {
  const RecomputeCase& c = GetParam();
  auto upload_shipping = [&](const char* shipping) {
    Upload("uploadshipping", {{"discount", ""}, {"handling", ""}, {"insurance", ""}, {"minimum", ""},
                              {"shipping", shipping}});
  };
  Upload("Accept New Checkout HTML", {{"checkouthtml", kCheckoutPage}});
  upload_shipping(c.shipping);
  // The add must succeed under the first shipping, or the case shows nothing, so it stops here.
  ASSERT_EQ(Shop(Plain({{"price", c.price}})).status, 200);
  if (c.later_shipping) upload_shipping(c.later_shipping);
  const Answer answer = Shop(c.post);
  EXPECT_EQ(answer.status, c.status);
  EXPECT_THAT(answer.body, HasSubstr(c.says));
  EXPECT_FALSE(answer.new_order);
  const Answer cart = Shop({{"openshopcart", "View"}});
  EXPECT_THAT(cart.body, HasSubstr("name=\"qty0\" size=\"4\" value=\"1\"")) << "the cart is as it was";
  // The refused choice of method 1 is not remembered; method 0 stays selected.
  EXPECT_THAT(cart.body, HasSubstr("<option value=\"0\" selected>"));
}

// Ground at $5 lets a single add pass, while Freight at $99999999 takes any cart past the largest
// order.
constexpr const char* kFreight = "~type=0~chart=Ground = $5;\r\nFreight = $99999999;\r\n";

// QuantityUpdate: $99999990 passes with $5 Ground, but 2 x $99999990 does not. ShippingChoice: $2
// + $99999999 passes the largest order. The later settings give Ground a negative charge or raise
// it to $99999999, so checkout is refused with 409.
INSTANTIATE_TEST_SUITE_P(
    Changes, RecomputedCartTest,
    ::testing::Values(
        RecomputeCase{"QuantityUpdate", "$99999990", kFreight, nullptr, {{"zovaction", "updatecart"}, {"qty0", "2"}},
                      400, "at most $99,999,999.99"},
        RecomputeCase{"ShippingChoice", "$2", kFreight, nullptr, {{"zovaction", "viewshopcart"}, {"zovshipchoice", "1"}},
                      400, "at most $99,999,999.99"},
        RecomputeCase{"ShippingChoiceOnTheCheckoutPage", "$2", kFreight, nullptr,
                      {{"zovaction", "checkoutpage"}, {"zovshipchoice", "1"}}, 400, "at most $99,999,999.99"},
        RecomputeCase{"CheckoutAfterTheSettingsChanged", "$2", kFreight, "~type=0~chart=Ground = $-5;\r\n",
                      {{"billname*", "Ann"}, {"cardnumber*", "1"}, {"checkout", "Submit"}}, 409, "less than nothing"},
        RecomputeCase{"SubmitAboveTheLargestOrder", "$99999990", kFreight, "~type=0~chart=Ground = $99999999;\r\n",
                      {{"billname*", "Ann"}, {"cardnumber*", "1"}, {"checkout", "Submit"}}, 409,
                      "at most $99,999,999.99"},
        RecomputeCase{"CheckoutPageAfterTheSettingsChanged", "$99999990", kFreight,
                      "~type=0~chart=Ground = $99999999;\r\n", {{"zovaction", "checkoutpage"}}, 409,
                      "at most $99,999,999.99"}),
    [](const auto& info) { return std::string(info.param.name); });

// A minimum of $50 with comparison 0; the Plain $2 cart stays below it.
TEST_F(ShopTest, CheckoutStopsBelowTheMinimum) {
  Upload("uploadshipping", {{"discount", ""}, {"handling", ""}, {"insurance", ""},
                            {"minimum", "~comparison=0~caption=Spend $50 at least.~rate=50~ship=1"},
                            {"shipping", "~type=0"}});
  Upload("Accept New Checkout HTML", {{"checkouthtml", kCheckoutPage}});
  const Answer cart = Shop(Plain({}));
  EXPECT_THAT(cart.body, HasSubstr("Spend $50 at least."));
  // Below the minimum the cart shows the caption in place of the checkout link.
  EXPECT_THAT(cart.body, Not(HasSubstr("Check Out")));
  // A submit sent anyway is refused with 409, and no order is kept.
  const Answer refused = Shop({{"billname*", "Ann"}, {"cardnumber*", "1"}, {"checkout", "Submit"}});
  EXPECT_EQ(refused.status, 409);
  EXPECT_FALSE(refused.new_order);
}

// For is handed an empty id and writes the new cart's id into it, as the later lookups by ids[i]
// show; kMaxCarts carts fill the table.
TEST(CartsTest, TheLeastRecentlyUsedCartGoesWhenTheTableIsFull) {
  Carts carts;
  std::vector<std::string> ids(kMaxCarts);
  for (std::size_t i = 0; i < kMaxCarts; ++i) carts.For(ids[i], kMerchant).continue_url = std::to_string(i);
  // The oldest is used again, and the second is emptied by its order.
  carts.For(ids[0], kMerchant);
  carts.Clear(ids[1], kMerchant);
  std::string newcomer, another;
  carts.For(newcomer, kMerchant);
  carts.For(another, kMerchant);
  EXPECT_EQ(carts.size(), kMaxCarts);
  // A cart that went comes back empty; one that stayed keeps what it held.
  struct Case {
    std::size_t index;
    std::string holds;
  } cases[] = {{0, "0"}, {2, ""}, {4, "4"}, {kMaxCarts - 1, std::to_string(kMaxCarts - 1)}};
  for (const Case& c : cases) EXPECT_EQ(carts.For(ids[c.index], kMerchant).continue_url, c.holds) << c.index;
  EXPECT_EQ(carts.size(), kMaxCarts);
}

TEST(CartsTest, ACartSetAsideComesBackWhole) {
  Carts carts;
  std::vector<std::string> ids(kMaxCarts);
  for (std::size_t i = 0; i < kMaxCarts; ++i) carts.For(ids[i], kMerchant).continue_url = std::to_string(i);
  // Take removes the cart from the table and hands it over, so the size drops by one.
  Cart taken = carts.Take(ids[0], kMerchant);
  EXPECT_EQ(taken.continue_url, "0");
  EXPECT_EQ(carts.size(), kMaxCarts - 1);
  EXPECT_EQ(carts.Take(ids[0], kMerchant).continue_url, "") << "taken once";
  // A For on the taken id makes a new empty cart in its place; the Put that follows replaces it
  // rather than adding, so the size stays kMaxCarts.
  EXPECT_EQ(carts.For(ids[0], kMerchant).continue_url, "") << "a submit meanwhile finds it empty";
  carts.Put(ids[0], kMerchant, std::move(taken));
  EXPECT_EQ(carts.size(), kMaxCarts);
  // Back as the most recently used: the next newcomer pushes out ids[1].
  std::string newcomer;
  carts.For(newcomer, kMerchant);
  EXPECT_EQ(carts.size(), kMaxCarts);
  EXPECT_EQ(carts.For(ids[0], kMerchant).continue_url, "0");
  EXPECT_EQ(carts.For(ids[2], kMerchant).continue_url, "2");
  EXPECT_EQ(carts.For(ids[1], kMerchant).continue_url, "");
}

TEST(CartsTest, TheLeastRecentlyUsedCartGoesWhenThereAreTooMany) {
  Carts carts;
  std::vector<std::string> ids(kMaxCarts);
  for (std::size_t i = 0; i < kMaxCarts; ++i) carts.For(ids[i], kMerchant).continue_url = "kept " + std::to_string(i);
  // The oldest is used again, so the second oldest is now the least recent.
  EXPECT_EQ(carts.For(ids[0], kMerchant).continue_url, "kept 0");
  std::string newcomer;
  carts.For(newcomer, kMerchant);
  EXPECT_EQ(carts.size(), kMaxCarts);
  EXPECT_EQ(carts.For(ids[0], kMerchant).continue_url, "kept 0");
  EXPECT_EQ(carts.For(ids[2], kMerchant).continue_url, "kept 2");
  EXPECT_EQ(carts.For(ids[1], kMerchant).continue_url, "") << "the least recently used went";
  // (Coming back, it took the place of the next least recent, ids[3].)
  // A cleared cart frees its place without taking another's.
  carts.Clear(ids[5], kMerchant);
  std::string another;
  carts.For(another, kMerchant);
  EXPECT_EQ(carts.For(ids[4], kMerchant).continue_url, "kept 4");
}

// Both the tag form (of either letter case) and the webbot start/end comment pairs are filled:
// shiptext takes the first argument, shipdata and shipcontrol the second, and an unclosed
// <zovshipdata> is left as it stands.
TEST(CheckoutPageTest, FillsBothPlaceholderForms) {
  const std::string page =
      "a<ZOVSHIPTEXT></zovshiptext>b<zovshipdata></zovshipdata>c"
      "<!--webbot bot='zovshiptext' startspan preview='[Shipping Text]' --><!--webbot bot='zovshiptext' endspan -->d"
      "<!--webbot bot='zovshipcontrol' startspan preview='x' --><!--webbot bot='zovshipcontrol' endspan -->e"
      "<zovshipdata>";
  EXPECT_EQ(FillShippingPlaceholders(page, "P", "C"), "aPbCcPdCe<zovshipdata>");
}

}  // namespace
}  // namespace quillcart::sandbox
