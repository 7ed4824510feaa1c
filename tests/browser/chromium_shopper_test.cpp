// Headless Chromium as the shopper's browser: it presses every kind of
// button the library writes, and submits the generated checkout page, to
// the sandbox; what the sandbox received must be exactly the fields and
// values each of them carries (of what the shopper typed, the length).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "checkout/checkout_page.h"
#include "sandbox/shop/endpoints.h"
#include "sandbox/shop/post_log.h"
#include "sandbox/shop/shopper_details.h"
#include "sandbox/shop/state.h"
#include "services/endpoints.h"
#include "services/http_client.h"
#include "storefront/button_survey.h"
#include "storefront/field_protection.h"
#include "storefront/purchase_button.h"
#include "storefront/store_button.h"
#include "tests/browser/page_server.h"
#include "tests/storefront/button_fixture.h"
#include "tests/support/http_connection.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/sandbox_process.h"

namespace quillcart {
namespace {

using sandbox::Fields;
using sandbox::ReceivedPost;
using ::testing::HasSubstr;

// The same Chromium path that browser_main checks before any test runs.
constexpr const char* kChromium = "/usr/bin/chromium";
// The merchant's key. It goes to the sandbox with --key, to ProtectWith for the protected buttons,
// and to Received to decipher every posted field.
constexpr const char* kKey = "Merchant Key 7";
// Stands for the position of a click on an image button.
constexpr const char* kClick = "(click)";

// One page with one button, and what pressing it must send.
struct ButtonPage {
  std::string name;     // the page's file name without ".html"
  std::string html;     // the button as the library wrote it
  std::string pressed;  // the name of its button input
  std::string shopper;  // script: what the shopper does before pressing it
  const char* path;     // the endpoint it posts to
  Fields expected;      // the fields, deciphered, in any order
  // is_protected says whether the protected field names must arrive with a leading "~", as the
  // loop over the posts checks. status is the HTTP status the post log must show: 400 for the
  // forged price.
  bool is_protected = false;
  int status = 200;     // what the sandbox answers
};

// Every button and the checkout page also post the account's name and number, so each expected
// list ends with these two.
Fields Merchant(Fields fields) {
  fields.insert(fields.end(), {{"merchantname", "Acme Widgets"}, {"merchant", "1234"}});
  return fields;
}

// Both received and expected fields are sorted before they are compared, so the order the browser
// submits fields in does not matter.
Fields Sorted(Fields fields) {
  std::sort(fields.begin(), fields.end());
  return fields;
}

// An image button's click arrives as name.x and name.y holding the pixel position in digits. The
// position varies, so only its shape is matched: "additem.x"="14" passes, "price"="14" does not,
// and a bare ".x" is kept out by the size check.
bool IsClickPosition(const std::string& name, const std::string& value) {
  const bool coordinate = name.size() > 2 && (name.ends_with(".x") || name.ends_with(".y"));
  return coordinate && !value.empty() &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the sandbox received, deciphered with the merchant's key, click
// positions as kClick and zovkey as whether its check holds.
Fields Received(const ReceivedPost& post) {
  Fields plain;
  std::string zovkey;
  // Every field but zovkey goes through DecipherField, whether the page was protected or not, so
  // the expected lists hold plain values for both kinds of page.
  for (const auto& [name, value] : post.fields) {
    if (name == "zovkey") zovkey = value;
    else plain.emplace_back(name, IsClickPosition(name, value) ? kClick : DecipherField(value, kKey));
  }
  // zovkey is checked after the loop, against the checksum of all the other deciphered fields. It
  // appears in the result as "holds" or "fails" rather than its own value; a post without it adds
  // no zovkey entry.
  if (!zovkey.empty()) {
    plain.emplace_back("zovkey", DecipherField(zovkey, kKey) == ProtectionSumBytes(plain) ? "holds" : "fails");
  }
  return Sorted(plain);
}

std::string Script(const std::string& body) { return "<script>\n" + body + "\n</script>\n"; }

// One button on one page: its markup, then a load handler that runs the shopper's script and
// clicks the first element named `pressed`, so the form submits with no one at the keyboard.
std::string ShopperPage(const ButtonPage& page) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\"><title>" + page.name +
         "</title></head><body>\n" + page.html + "\n" +
         Script("addEventListener('load', () => {\n" + page.shopper + "\ndocument.getElementsByName('" +
                page.pressed + "')[0].click();\n});") +
         "</body></html>\n";
}

// Each page in a frame of its own, one after the other: the frame loads
// twice, the page and the sandbox's answer. Then the checkout: a purchase,
// the sandbox's checkout page (whose own script fills it in and submits it)
// and the answer to that.
std::string DriverPage(const std::vector<ButtonPage>& pages, const std::string& checkout_url) {
  // The names become the items of a JavaScript array literal, for example "'a.html', 'b.html', ";
  // the trailing comma is allowed there.
  std::string list;
  for (const ButtonPage& page : pages) list += "'" + page.name + ".html', ";
  // The pre element's log lines appear in the DOM that --dump-dom prints. The caller only looks
  // for "checked out", which is written after the last visit resolves.
  return "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\"><title>driver</title></head><body>\n"
         "<pre id=\"log\"></pre>\n" +
         Script("const log = document.getElementById('log');\n"
                "function visit(frame, src, loads) {\n"
                "  return new Promise(done => {\n"
                "    let n = 0;\n"
                "    frame.onload = () => { if (++n === loads) done(); };\n"
                "    frame.src = src;\n"
                "  });\n"
                "}\n"
                "function frame() {\n"
                "  const f = document.createElement('iframe');\n"
                "  document.body.appendChild(f);\n"
                "  return f;\n"
                "}\n"
                "(async () => {\n"
                "  for (const page of [" + list + "]) {\n"
                "    await visit(frame(), page, 2);\n"
                "    log.textContent += page + ' pressed\\n';\n"
                "  }\n"
                "  const shop = frame();\n"
                "  await visit(shop, 'checkout_purchase.html', 2);\n"
                "  await visit(shop, '" + checkout_url + "', 2);\n"
                "  log.textContent += 'checked out\\n';\n"
                "})();") +
         "</body></html>\n";
}

// What the shopper types into the checkout page.
const Fields kTyped = {
    {"billname*", "Ann Lee"},      {"billcompany*", "Lee Teas"}, {"billadd1*", "1 Main St"},
    {"billadd2", "Suite 5"},       {"billcity*", "Dayton"},      {"billstate*", "Ohio"},
    {"billzip*", "45402"},         {"billphone1*", "555-0100"},  {"billfax", ""},
    {"billemail*", "ann@example.com"}, {"shipname*", "Bo Lee"},  {"shipcompany*", "Lee Teas"},
    {"shipadd1*", "2 Oak Ave"},    {"shipadd2", ""},             {"shipcity*", "Akron"},
    {"shipstate*", "Texas"},       {"shipzip*", "44301"},        {"shipphone1*", "555-0199"},
    {"shipfax", "555-0198"},       {"cardtype*", "MasterCard"},  {"cardnumber*", "5500 0000 0000 0004"},
    {"cardexpire*", "12/29"},      {"comments", "Gift & wrap, \"please\""}};

// Each test gets its own work folder, served over HTTP by PageServer, and a sandbox process for
// merchant 1234 with password pw. The order and retrieve endpoints point at that sandbox, so every
// button written afterwards posts there.
class ChromiumShopperTest : public testing::ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    // The sandbox keeps its state in state.txt inside the work folder, which the test later reads
    // back through /sandbox/state.
    sandbox_ = std::make_unique<testing::SandboxProcess>(std::vector<std::string>{
        "--merchant", "1234", "--password", "pw", "--key", kKey, "--state", (work_.path() / "state.txt").string()});
    ASSERT_GT(sandbox_->port(), 0) << "the sandbox did not start";
    ASSERT_GT(pages_.port(), 0);
    // The buttons written in the test post to these URLs, as the path check on each logged post
    // shows.
    WriteProductValue(kOrderEndpointName, SandboxUrl(sandbox::kOrderPath));
    WriteProductValue(kRetrieveEndpointName, SandboxUrl(sandbox::kRetrievePath));
  }

  std::string SandboxUrl(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(sandbox_->port()) + path;
  }

  void WritePage(const std::string& name, const std::string& html) {
    // Binary mode writes the page's bytes unchanged, so its windows-1252 text and line ends reach
    // the browser as they were built.
    std::ofstream(work_.path() / name, std::ios::binary) << html;
  }

  // Runs the browser on the driver page; the page as it ends.
  std::string Browse(const std::string& url) {
    // The profile lives in the work folder, so the run does not touch any profile in the user's
    // home.
    const std::string profile = (work_.path() / "profile").string();
    const std::string command =
        std::string("timeout -s KILL 180 ") + kChromium +
        " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking"
        " --disable-component-update --disable-sync --user-data-dir=" + profile +
        " '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1' --virtual-time-budget=120000"
        " --dump-dom " + url + " 2>/dev/null";
    std::string dom;
    FILE* pipe = ::popen(command.c_str(), "r");
    // A failed popen gives an empty DOM, which the "checked out" assertion then reports.
    if (!pipe) return dom;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) dom.append(buffer, n);
    ::pclose(pipe);
    return dom;
  }

  std::string Get(const std::string& path) {
    // A plain GET straight to the sandbox, used for its post log and its state page.
    return testing::Exchange(sandbox_->port(), "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").body;
  }

  // Members start in the order they are declared, so work_ exists before pages_ serves its path.
  testing::HttpWorkFolder work_{"quillcart-chromium"};
  testing::PageServer pages_{work_.path().string()};
  std::unique_ptr<testing::SandboxProcess> sandbox_;
};

TEST_F(ChromiumShopperTest, EveryButtonAndTheCheckoutPageSendWhatTheyCarry) {
  const char* order = sandbox::kOrderPath;
  // The flags every purchase button posts, with these plain values unless a page names its own.
  const Fields plain_flags = {{"ship_free", "no"}, {"zov_minimumquantity", "no"}, {"taxable", "yes"},
                              {"zov_no_shopping_cart", "no"}};
  // Adds each default flag that `flags` does not name, then the merchant fields. For example, tea
  // passes ship_free=yes and taxable=no, so only zov_minimumquantity=no and
  // zov_no_shopping_cart=no come from the defaults.
  auto with_flags = [&](Fields fields, Fields flags = {}) {
    for (const auto& flag : plain_flags) {
      if (std::none_of(flags.begin(), flags.end(), [&](const auto& f) { return f.first == flag.first; }))
        flags.push_back(flag);
    }
    fields.insert(fields.end(), flags.begin(), flags.end());
    return Merchant(fields);
  };

  const PurchaseButton mug = testing::BlueMug();

  PurchaseButton tea;
  // An image button: it posts additem.x and additem.y in place of a caption, and free shipping and
  // no tax flip two of the default flags.
  tea.image_button = true;
  tea.caption = "buy.gif";
  tea.image_width = 80;
  tea.image_height = 20;
  tea.sku = "T2";
  tea.description = "Tea";
  tea.price = 3;
  tea.free_shipping = true;
  tea.taxable = false;

  PurchaseButton shirt;
  shirt.caption = "Buy";
  shirt.sku = "S1";
  shirt.description = "Shirt";
  shirt.price = 10;
  // Small and Red add nothing, Large adds 2 and Blue takes 0.5 off. The posted values join the
  // adjustment, the choice and its place in its group: "+2;Large;2" is the second size, "0;Red;1"
  // the first colour.
  shirt.AddOption("Size", "Small", 0);
  shirt.AddOption("Size", "Large", 2);
  shirt.AddOption("Colour", "Red", 0);
  shirt.AddOption("Colour", "Blue", -0.5);
  PurchaseButton radio_shirt = shirt;
  radio_shirt.option_style = kOptionRadio;
  // Index 1 of each list is its second choice, Large and Blue.
  const std::string choose_large_blue =
      "document.getElementsByName('zov_prodoptions0')[0].selectedIndex = 1;\n"
      "document.getElementsByName('zov_prodoptions2')[0].selectedIndex = 1;";
  // Radio buttons: Large is the second of its group; no colour is chosen.
  const std::string click_large = "document.getElementsByName('zov_prodoptions0')[1].click();";

  PurchaseButton pens;
  pens.caption = "Add pens";
  pens.sku = "P5";
  pens.description = "Pens";
  pens.price = 1.25;
  pens.weight = 0.1;
  // With the quantity box, whole quantities only and no minimums, the typed quantity and
  // zov_disallowfractionalquantity=yes are posted, and zov_minimumquantity becomes yes.
  pens.quantity_box = true;
  pens.whole_quantities_only = true;
  pens.no_minimums = true;

  // Paper copies pens, turns the box and its flags off and turns quantity discounts on. It keeps
  // the "Add pens" caption, as its expected additem shows.
  PurchaseButton paper = pens;
  paper.sku = "R9";
  paper.description = "Paper";
  paper.quantity_box = false;
  paper.whole_quantities_only = false;
  paper.no_minimums = false;
  paper.quantity_discount = true;
  paper.quantity_discounts = "10-11;25-10;";
  paper.quantity_lock = 12;

  // The ring starts from the mug, so it keeps the mug's caption and weight. It adds a personal
  // message, a new-window checkout target, a continue-shopping URL and no shopping cart, each
  // posted as its own field.
  PurchaseButton ring = mug;
  ring.sku = "E1";
  ring.description = "Engraved ring";
  ring.price = 40;
  ring.personal_message = "Name to engrave";
  ring.message_columns = 30;
  ring.message_rows = 2;
  ring.checkout_target = "new";
  ring.continue_shopping = pages_.Url("index.html");
  ring.no_shopping_cart = true;

  // Prices arrive with a dollar sign and no trailing zeros: 12.5 is posted as "$12.5" and 3 as
  // "$3". A value the shopper types arrives by its length, so the quantity "3" shows as "(1
  // characters)".
  std::vector<ButtonPage> pages = {
      {"purchase_form", testing::WriteNewPurchaseButton(mug), "additem", "", order,
       with_flags({{"additem", "Add to Shopping Cart"}, {"sku", "B1"}, {"price", "$12.5"},
                   {"description", "Blue mug"}, {"weight", "1"}})},
      {"purchase_image", testing::WriteNewPurchaseButton(tea), "additem", "", order,
       with_flags({{"additem.x", kClick}, {"additem.y", kClick}, {"sku", "T2"}, {"price", "$3"}, {"description", "Tea"},
                   {"weight", "0"}},
                  {{"ship_free", "yes"}, {"taxable", "no"}})},
      {"purchase_options_list", testing::WriteNewPurchaseButton(shirt), "additem", choose_large_blue, order,
       with_flags({{"additem", "Buy"}, {"sku", "S1"}, {"price", "$10"}, {"description", "Shirt"}, {"weight", "0"},
                   {"zov_prodoptions0", "+2;Large;2"}, {"zov_prodoptions2", "-0.5;Blue;2"}})},
      {"purchase_options_radio", testing::WriteNewPurchaseButton(radio_shirt), "additem", click_large, order,
       with_flags({{"additem", "Buy"}, {"sku", "S1"}, {"price", "$10"}, {"description", "Shirt"}, {"weight", "0"},
                   {"zov_prodoptions0", "+2;Large;2"}})},
      {"purchase_quantity_box", testing::WriteNewPurchaseButton(pens), "additem",
       "document.getElementsByName('zov_quantity_input')[0].value = '3';", order,
       with_flags({{"additem", "Add pens"}, {"sku", "P5"}, {"price", "$1.25"}, {"description", "Pens"},
                   {"weight", "0.1"}, {"zov_quantity_input", "(1 characters)"}, {"zov_disallowfractionalquantity", "yes"}},
                  {{"zov_minimumquantity", "yes"}})},
      {"purchase_discounts", testing::WriteNewPurchaseButton(paper), "additem", "", order,
       with_flags({{"additem", "Add pens"}, {"sku", "R9"}, {"price", "$1.25"}, {"description", "Paper"},
                   {"weight", "0.1"}, {"quantity", "10-11;25-10;"}, {"quantity_lock", "12"}})},
      {"purchase_message", testing::WriteNewPurchaseButton(ring), "additem",
       "document.getElementsByName('personalize')[0].value = 'For Ann';", order,
       with_flags({{"additem", "Add to Shopping Cart"}, {"sku", "E1"}, {"price", "$40"}, {"description", "Engraved ring"},
                   {"weight", "1"}, {"personalize", "(7 characters)"}, {"checkoutTarget", "new"},
                   {"continue_shopping", pages_.Url("index.html")}},
                  {{"zov_no_shopping_cart", "yes"}})},
  };

  // Protected buttons: every product field enciphered under the merchant's key.
  ProtectWith(kKey);
  // ProtectWith was called before these buttons are written, so only the pages pushed from here on
  // carry "~" fields and a zovkey.
  PurchaseButton sealed_shirt = radio_shirt;
  sealed_shirt.sku = "S2";
  sealed_shirt.quantity_box = true;
  sealed_shirt.quantity_discount = true;
  sealed_shirt.quantity_discounts = "5-9;";
  sealed_shirt.quantity_lock = 2;
  PurchaseButton sealed_tea = tea;
  sealed_tea.sku = "T3";
  // The script picks Large, then the first Colour radio (Red), and types 2, so the options post
  // "+2;Large;2" and "0;Red;1".
  pages.push_back({"purchase_protected", testing::WriteNewPurchaseButton(sealed_shirt), "additem",
                   click_large + "\ndocument.getElementsByName('zov_prodoptions2')[0].click();\n"
                                 "document.getElementsByName('zov_quantity_input')[0].value = '2';",
                   order,
                   with_flags({{"additem", "Buy"}, {"sku", "S2"}, {"price", "$10"}, {"description", "Shirt"},
                               {"weight", "0"}, {"zov_quantity_input", "(1 characters)"}, {"quantity", "5-9;"},
                               {"quantity_lock", "2"}, {"zov_prodoptions0", "+2;Large;2"},
                               {"zov_prodoptions2", "0;Red;1"}, {"zovkey", "holds"}}),
                   true});
  pages.push_back({"purchase_protected_image", testing::WriteNewPurchaseButton(sealed_tea), "additem", "", order,
                   with_flags({{"additem.x", kClick}, {"additem.y", kClick}, {"sku", "T3"}, {"price", "$3"},
                               {"description", "Tea"}, {"weight", "0"}, {"zovkey", "holds"}},
                              {{"ship_free", "yes"}, {"taxable", "no"}}),
                   true});
  // A shopper who alters a protected price in the page is refused.
  const std::string forged_price = "~" + Encode64(Rc4Text(kKey, "$0.01"));
  // This page reuses the protected tea's markup. Its script swaps the price for "$0.01" enciphered
  // under the same key, so the price deciphers cleanly but no longer matches the zovkey checksum:
  // Received reports "fails" and the sandbox answers 400.
  pages.push_back({"purchase_protected_tampered", pages.back().html, "additem",
                   "document.getElementsByName('price')[0].value = '" + forged_price + "';", order,
                   with_flags({{"additem.x", kClick}, {"additem.y", kClick}, {"sku", "T3"}, {"price", "$0.01"},
                               {"description", "Tea"}, {"weight", "0"}, {"zovkey", "fails"}},
                              {{"ship_free", "yes"}, {"taxable", "no"}}),
                   true, 400});
  // The gift card is written while protection is still on and is pressed only in the checkout
  // frame, so it has no entry in `pages`.
  PurchaseButton gift_card = mug;
  gift_card.sku = "G1";
  gift_card.description = "Gift card";
  gift_card.price = 25;
  const std::string checkout_purchase = testing::WriteNewPurchaseButton(gift_card);
  // Clearing Security before the remaining buttons are written makes them plain: their pages
  // expect no "~" fields and no zovkey.
  WriteAccountValue("Security", "");

  // The form button posts only its caption and the merchant fields; the image button adds
  // zovaction=viewshopcart, as WriteViewShopButton writes it.
  pages.push_back({"view_cart_form", testing::WriteNewStoreButton<ViewShopButton>(WriteViewShopButton, "View Cart", false),
                   "openshopcart", "", order, Merchant({{"openshopcart", "View Cart"}})});
  pages.push_back({"view_cart_image", testing::WriteNewStoreButton<ViewShopButton>(WriteViewShopButton, "cart.gif", true),
                   "openshopcart", "", order,
                   Merchant({{"openshopcart.x", kClick}, {"openshopcart.y", kClick}, {"zovaction", "viewshopcart"}})});
  // Get-orders buttons post to the retrieve path and carry zovaction=getorders in both kinds.
  pages.push_back({"get_orders_form", testing::WriteNewStoreButton<GetOrderButton>(WriteGetOrderButton, "Retrieve Orders", false),
                   "getorders", "", sandbox::kRetrievePath,
                   Merchant({{"getorders", "Retrieve Orders"}, {"zovaction", "getorders"}})});
  pages.push_back({"get_orders_image", testing::WriteNewStoreButton<GetOrderButton>(WriteGetOrderButton, "orders.gif", true),
                   "getorders", "", sandbox::kRetrievePath,
                   Merchant({{"getorders.x", kClick}, {"getorders.y", kClick}, {"zovaction", "getorders"}})});

  // The generated checkout page, uploaded as the merchant does, with the
  // shopper's typing added as a script.
  std::string typing = "addEventListener('load', () => {\n";
  for (const auto& [name, value] : kTyped) {
    std::string quoted;
    // Each typed value becomes a single-quoted JavaScript string, so only single quotes and
    // backslashes need escaping; the double quotes and "&" in the comments pass through unchanged.
    for (char c : value) quoted += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    typing += "  document.getElementsByName('" + name + "')[0].value = '" + quoted + "';\n";
  }
  typing += "  document.getElementsByName('checkout')[0].click();\n});";
  // The page is built from default options and the current checkout account. It is posted to the
  // admin path as the merchant would post it, with the typing script appended; UrlEncode keeps its
  // "&" and "=" from splitting the form body.
  const std::string checkout_page = CheckoutPage(CheckoutOptions(), "fp", CurrentCheckoutAccount(), "");
  ASSERT_EQ(testing::Exchange(sandbox_->port(),
                              testing::PostRequest(sandbox::kAdminPath,
                                                   "merchant=1234&password=pw&zovaction=Accept+New+Checkout+HTML&"
                                                   "checkouthtml=" + UrlEncode(checkout_page + Script(typing))))
                .status,
            200);

  // Each button gets its own page file. checkout_purchase.html presses the gift card with no
  // expected fields, and the driver page ends on the sandbox's checkout page for merchant 1234.
  for (const ButtonPage& page : pages) WritePage(page.name + ".html", ShopperPage(page));
  WritePage("checkout_purchase.html", ShopperPage({"checkout_purchase", checkout_purchase, "additem", "", order, {}}));
  WritePage("driver.html", DriverPage(pages, SandboxUrl(std::string(order) + "?merchant=1234&zovaction=checkoutpage")));

  // The whole run happens in one browser process, so the cart the button presses fill is the one
  // the checkout page sees.
  const std::string dom = Browse(pages_.Url("driver.html"));
  ASSERT_THAT(dom, HasSubstr("checked out")) << dom;

  const auto posts = sandbox::ParsePostLog(Get("/sandbox/posts"));
  // One post per button page, plus the gift card's purchase and the checkout. Posts are matched to
  // pages by position, which holds because the driver visits the pages one at a time.
  ASSERT_EQ(posts.size(), pages.size() + 2) << Get("/sandbox/posts");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const ButtonPage& page = pages[i];
    SCOPED_TRACE(page.name + "\n" + page.html);
    EXPECT_EQ(posts[i].path, page.path);
    EXPECT_EQ(posts[i].status, page.status);
    EXPECT_EQ(Received(posts[i]), Sorted(page.expected));
    // IsProtectedFieldName picks the names that protection covers: on protected pages each must
    // start with "~", on the others none may.
    for (const auto& [name, value] : posts[i].fields) {
      // A protected field comes enciphered, a plain one as it is.
      if (IsProtectedFieldName(name)) {
        EXPECT_EQ(value.starts_with("~"), page.is_protected) << name;
      }
    }
  }

  // The checkout page: every field it holds, by the length of what was
  // typed (the card number by its digits, as the order keeps it).
  Fields expected_checkout = kTyped;
  for (auto& [name, value] : expected_checkout) {
    // The card number is counted by its digits only: "5500 0000 0000 0004" is 19 characters but is
    // logged as 16.
    value = name == "cardnumber*" ? "(16 characters)" : sandbox::LengthOnly(value);
  }
  // The checkout button's own field carries the default confirm caption.
  expected_checkout.push_back({"checkout", kDefaultConfirmCaption});
  const ReceivedPost& checkout = posts.back();
  EXPECT_EQ(checkout.status, 200);
  // Beside the page's own fields comes the total the service showed on it.
  Fields sent = checkout.fields;
  // The total is taken out before the comparison and kept, because the stored order must stand at
  // exactly this value.
  const auto total = std::find_if(sent.begin(), sent.end(), [](const auto& f) { return f.first == "zovtotal"; });
  ASSERT_NE(total, sent.end());
  const std::string shown_total = total->second;
  sent.erase(total);
  EXPECT_EQ(Sorted(sent), Sorted(Merchant(expected_checkout)));

  sandbox::State state;
  std::string error;
  ASSERT_TRUE(sandbox::ParseState(Get("/sandbox/state"), state, error)) << error;
  // Exactly one order for merchant 1234: the presses filled one cart and the checkout turned it
  // into this order.
  ASSERT_EQ(state.merchants["1234"].orders.size(), 1u);
  const Fields& kept = state.merchants["1234"].orders.front().fields;
  EXPECT_EQ(sandbox::FieldValue(kept, "total"), shown_total) << "the order stands at the total shown";
  // The state page shows what the shopper typed by its length only, as the
  // post log above does.
  EXPECT_EQ(sandbox::FieldValue(kept, "billname*"), "(7 characters)");
  // Gift & wrap, "please" is 21 characters, its double quotes included.
  EXPECT_EQ(sandbox::FieldValue(kept, "comments"), "(21 characters)");
  // The browser keeps one cart: every purchase above is in the order.
  EXPECT_EQ(sandbox::FieldValue(kept, "item1"), "1 x B1 Blue mug @ $12.50 = $12.50");
  // The gift card's place among the items is not pinned down, so any item field may hold it.
  EXPECT_THAT(kept, ::testing::Contains(::testing::Pair(::testing::StartsWith("item"),
                                                         "1 x G1 Gift card @ $25.00 = $25.00")));
}

}  // namespace
}  // namespace quillcart
