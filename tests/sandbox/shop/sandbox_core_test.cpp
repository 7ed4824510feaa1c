/*
 * Checks the shop sandbox from its parsers up to its endpoints: form decoding and HTML escaping,
 * the accounts text, fault modes, the saved state's text and file, and the admin, order and
 * retrieve answers. Table-driven suites feed each parser good and broken input and compare whole
 * results. SandboxTest builds a Sandbox from a single account (merchant 1234) and an empty State.
 * Its Post sends admin forms as that merchant, and its Held reads back what the sandbox kept. Some
 * tests replace sandbox_ whole so they can start from an account that already holds a key. The
 * last test throws pseudo-random bytes at every entry point and then requires the resulting state
 * to still serialize into text that parses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "sandbox/shop/accounts.h"
#include "sandbox/shop/fault.h"
#include "sandbox/shop/form.h"
#include "sandbox/shop/page.h"
#include "sandbox/shop/sandbox.h"
#include "sandbox/shop/state.h"
#include "services/encodings.h"
#include "services/http_client.h"

namespace quillcart::sandbox {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// ---- form parsing and escaping ----

struct FormCase {
  // Used as the test name suffix by the instantiation's name generator, so it must be unique and
  // hold only letters and digits.
  const char* name;
  std::string text;
  // The whole expected vector, so order, duplicates and empty values all count in the comparison.
  Fields fields;
};

class ParseFormTest : public ::testing::TestWithParam<FormCase> {};

// Compares the entire Fields vector, so a dropped, reordered or extra pair fails the case.
TEST_P(ParseFormTest, Decodes) { EXPECT_EQ(ParseForm(GetParam().text), GetParam().fields); }

// Malformed percent escapes stay literal ("%zz", a lone "%"). Pairs without text between '&' are
// dropped, while a name without '=' gets an empty value. An encoded "%3d" becomes '=' only after
// splitting, so it stays inside the value.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFormTest,
    ::testing::Values(
        FormCase{"Pairs", "a=1&b=x+y%21", {{"a", "1"}, {"b", "x y!"}}},
        FormCase{"ActionWrittenEncoded", "zovaction=Accept+New+Checkout+HTML", {{"zovaction", "Accept New Checkout HTML"}}},
        FormCase{"HighByteAndCase", "t=%e9%C9", {{"t", "\xE9\xC9"}}},
        FormCase{"BrokenEscapesKept", "t=%zz%4&u=%", {{"t", "%zz%4"}, {"u", "%"}}},
        FormCase{"NoEqualsSign", "flag&x=", {{"flag", ""}, {"x", ""}}},
        FormCase{"EmptyPairsSkipped", "&&a=&", {{"a", ""}}},
        FormCase{"EqualsInsideValue", "k=a%3db=c", {{"k", "a=b=c"}}},
        FormCase{"RoundTripOfTheClientEncoding", "h=" + UrlEncode("<p>&=+\r\n\xE9</p>"), {{"h", "<p>&=+\r\n\xE9</p>"}}},
        FormCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Markup characters become entities, including the single quote as &#39;, and a byte above 0x7F
// passes through unchanged.
TEST(HtmlEscapeTest, EscapesMarkupCharacters) {
  EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  EXPECT_EQ(HtmlEscape("plain \xE9"), "plain \xE9");
}

TEST(AccountsTest, ReadsLinesWithAndWithoutKey) {
  Accounts accounts;
  std::string error;
  // Lines starting with '#', blank lines and a trailing CR are ignored. A line splits at its first
  // two colons only, so the key keeps any further colons.
  ASSERT_TRUE(accounts.LoadText("# merchants\n1234:secret\r\n\n5678:pw:key:with:colons\n", error)) << error;
  ASSERT_NE(accounts.Find("1234"), nullptr);
  EXPECT_EQ(accounts.Find("1234")->password, "secret");
  EXPECT_EQ(accounts.Find("1234")->key, "");
  EXPECT_EQ(accounts.Find("5678")->password, "pw");
  EXPECT_EQ(accounts.Find("5678")->key, "key:with:colons");
  EXPECT_EQ(accounts.Find("9999"), nullptr);
}

// The error names the 1-based line that failed. An empty merchant, an over-long key and an
// unreadable file are each refused.
TEST(AccountsTest, RefusesBadLinesWithTheirNumber) {
  Accounts accounts;
  std::string error;
  EXPECT_FALSE(accounts.LoadText("1234:ok\nno-colon\n", error));
  EXPECT_THAT(error, HasSubstr("line 2"));
  EXPECT_FALSE(accounts.LoadText(":nomerchant\n", error));
  EXPECT_FALSE(accounts.LoadText("1:p:" + std::string(256, 'k') + "\n", error));
  EXPECT_FALSE(accounts.LoadFile("/nonexistent/accounts.txt", error));
}

struct FaultCase {
  const char* name;
  const char* text;
  bool valid;
  // Only checked when valid is true; invalid rows carry kNone and 0 as filler.
  Fault::Kind kind;
  long value;
};

class ParseFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ParseFaultTest, Parses) {
  Fault fault;
  // For an invalid text only the false return is checked, not what fault was left holding.
  ASSERT_EQ(ParseFault(GetParam().text, fault), GetParam().valid);
  if (!GetParam().valid) return;
  EXPECT_EQ(fault.kind, GetParam().kind);
  EXPECT_EQ(fault.value, GetParam().value);
  // FaultText must give back the exact input, so every valid row is written in its one canonical
  // form.
  EXPECT_EQ(FaultText(fault), GetParam().text);
}

// A size above the allowed limit, a delay with no number or a negative number, and an unknown word
// are all refused.
INSTANTIATE_TEST_SUITE_P(
    Modes, ParseFaultTest,
    ::testing::Values(FaultCase{"None", "none", true, Fault::Kind::kNone, 0},
                      FaultCase{"Delay", "delay:250", true, Fault::Kind::kDelay, 250},
                      FaultCase{"Hang", "hang", true, Fault::Kind::kHang, 0},
                      FaultCase{"Close", "close", true, Fault::Kind::kClose, 0},
                      FaultCase{"NotFound", "404", true, Fault::Kind::kNotFound, 0},
                      FaultCase{"Large", "large:524288", true, Fault::Kind::kLarge, 524288},
                      FaultCase{"LargeBeyondLimit", "large:999999999", false, Fault::Kind::kNone, 0},
                      FaultCase{"DelayWithoutNumber", "delay:", false, Fault::Kind::kNone, 0},
                      FaultCase{"NegativeDelay", "delay:-1", false, Fault::Kind::kNone, 0},
                      FaultCase{"Unknown", "explode", false, Fault::Kind::kNone, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the state ----

State SampleState() {
  State state;
  // The merchant name holds '/' and '=', which also separate parts of a state line, so the round
  // trip must keep them apart.
  MerchantState& merchant = state.merchants["12/34=5"];
  merchant.shipping = {{"discount", ""}, {"shipping", "~type=0~chart=A\r\nB\r\n"}};
  merchant.colors = "-1,255";
  merchant.has_colors = true;
  merchant.has_security = true;
  merchant.level = "encrypt";
  // Built with an explicit length of 4 so the embedded NUL stays inside the key.
  merchant.key = std::string("k\0y%", 4);
  merchant.has_checkout = true;
  merchant.checkout_html = "<html>\n a=b&c </html>\xE9";
  // The duplicate "sku" checks that an order keeps repeated field names and their order.
  merchant.orders.push_back({"purchase", "match", {{"sku", "B1"}, {"price", "$12.5"}, {"sku", "again"}}});
  merchant.orders.push_back({"checkout", "absent", {}});
  // operator[] creates an empty merchant entry, which must still survive the round trip.
  state.merchants["5678"];
  return state;
}

TEST(StateTest, RoundTripsThroughText) {
  const State state = SampleState();
  const std::string text = SerializeState(state);
  State parsed;
  std::string error;
  ASSERT_TRUE(ParseState(text, parsed, error)) << error;
  // Serializing the parsed state must reproduce the first text byte for byte, not just the same
  // values.
  EXPECT_EQ(SerializeState(parsed), text);
  const MerchantState& merchant = parsed.merchants.at("12/34=5");
  EXPECT_EQ(merchant.key, std::string("k\0y%", 4));
  EXPECT_EQ(merchant.checkout_html, "<html>\n a=b&c </html>\xE9");
  ASSERT_EQ(merchant.orders.size(), 2u);
  EXPECT_EQ(merchant.orders[0].fields.size(), 3u);
  EXPECT_EQ(parsed.merchants.count("5678"), 1u);
}

TEST(StateTest, RefusesLinesItDoesNotKnow) {
  State state = SampleState();
  std::string error;
  // Each row breaks one rule: an unknown field or prefix, a missing '=', an order number that
  // skips ahead (1 with nothing before it, 2 right after 0), a number that is not plain decimal,
  // negative or overflowing, or an unknown order field.
  for (const char* text : {"m/1/unknown=x\n", "x/1/colors=1\n", "m/1/colors\n", "m/1/order/1/kind=purchase\n",
                           "m/1/order/x/kind=purchase\n", "m/1/security/other=1\n", "m/1234/order/-1/kind=purchase",
                           "m/1234/order/18446744073709551615/kind=purchase", "m/1/order/+0/kind=purchase",
                           "m/1/order/0/kind=a\nm/1/order/2/kind=b\n", "m/1/order/0/kind=a\nm/1/order/0/what=b\n"}) {
    EXPECT_FALSE(ParseState(text, state, error)) << text;
    EXPECT_THAT(error, HasSubstr("state line ")) << text;
  }
  // Every text above failed, so the state passed in must still equal SampleState afterwards.
  EXPECT_EQ(SerializeState(state), SerializeState(SampleState()));
}

// Order 2 arrives after an unrelated line and still joins the same merchant's list.
// next_order_index ends at 3, one past the highest number read, so the next appended order gets 3.
TEST(StateTest, AppendedOrdersGoOnFromTheLastNumber) {
  // Appended after a whole save of two orders, the oldest of which then went.
  const std::string text = "m/1/order/0/kind=a\nm/1/order/1/kind=b\nm/1/colors=1\nm/1/order/2/kind=c\n"
                           "m/1/order/2/field/x=1\n";
  State state;
  std::string error;
  ASSERT_TRUE(ParseState(text, state, error)) << error;
  const MerchantState& merchant = state.merchants.at("1");
  ASSERT_EQ(merchant.orders.size(), 3u);
  EXPECT_EQ(merchant.orders[2].kind, "c");
  EXPECT_EQ(FieldValue(merchant.orders[2].fields, "x"), "1");
  EXPECT_EQ(merchant.next_order_index, 3u);
}

TEST(StateTest, FileIsReplacedWholeAndPrivate) {
  // The process id in the folder name keeps concurrent runs of this test from sharing a file.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quillcart-sandbox-state-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "state.txt").string();
  std::string error;
  State loaded;
  // Loading a path that does not exist succeeds and yields no merchants.
  ASSERT_TRUE(LoadStateFile(path, loaded, error)) << "a missing file is the empty state";
  EXPECT_TRUE(loaded.merchants.empty());
  ASSERT_TRUE(SaveStateFile(path, SampleState(), error)) << error;
  // The second save overwrites an existing file, and no ".tmp" file may remain after it.
  ASSERT_TRUE(SaveStateFile(path, SampleState(), error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Only the permission bits are compared: owner read and write, nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(LoadStateFile(path, loaded, error)) << error;
  EXPECT_EQ(SerializeState(loaded), SerializeState(SampleState()));
  // A parent folder that does not exist makes the save fail and fill the error text.
  EXPECT_FALSE(SaveStateFile((folder / "missing" / "state.txt").string(), SampleState(), error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(folder);
}

// ---- the endpoints ----

constexpr const char* kMerchant = "1234";
constexpr const char* kPassword = "Se&cret";

class SandboxTest : public ::testing::Test {
 protected:
  SandboxTest() : sandbox_(MakeAccounts(""), State()) {}

  // Builds accounts holding only kMerchant, with the given key; the tests pass "", "OldKey" or
  // "PrivKey".
  static Accounts MakeAccounts(const std::string& key) {
    Accounts accounts;
    accounts.Add(kMerchant, {kPassword, key});
    return accounts;
  }

  // The login fields and zovaction come first, and any extra fields are appended after them in the
  // order given.
  Answer Post(const std::string& action, Fields more = {}) {
    Fields form = {{"merchant", kMerchant}, {"password", kPassword}, {"zovaction", action}};
    form.insert(form.end(), more.begin(), more.end());
    return sandbox_.Admin(form);
  }

  // Null until the sandbox keeps an entry for kMerchant; refused logins must leave it null.
  const MerchantState* Held() const {
    auto it = sandbox_.state().merchants.find(kMerchant);
    return it == sandbox_.state().merchants.end() ? nullptr : &it->second;
  }

  Sandbox sandbox_;
};

struct LoginCase {
  const char* name;
  Fields form;
};

class LoginRefusedTest : public SandboxTest, public ::testing::WithParamInterface<LoginCase> {};

// A refused login answers the login page rather than an error. That page carries the
// incorrect-login, serial-prompt and not-changed markers, never the changed marker, and never the
// "registered" text of the getsecurity record.
TEST_P(LoginRefusedTest, AnswersTheLoginPage) {
  const Answer answer = sandbox_.Admin(GetParam().form);
  EXPECT_THAT(answer.body, HasSubstr(kIncorrectLoginMarker));
  EXPECT_THAT(answer.body, HasSubstr(kSerialPromptMarker));
  EXPECT_THAT(answer.body, HasSubstr(kNotChangedMarker));
  EXPECT_THAT(answer.body, Not(HasSubstr(kChangedMarker)));
  EXPECT_THAT(answer.body, Not(HasSubstr("registered")));
  EXPECT_FALSE(answer.state_changed);
  EXPECT_EQ(Held(), nullptr);
}

// Covers a wrong or empty password, an unknown merchant, and a missing field, each with a
// different action.
INSTANTIATE_TEST_SUITE_P(
    Forms, LoginRefusedTest,
    ::testing::Values(
        LoginCase{"WrongPassword", {{"merchant", "1234"}, {"password", "secret"}, {"zovaction", "uploadcolors"}}},
        LoginCase{"UnknownMerchant", {{"merchant", "9999"}, {"password", kPassword}, {"zovaction", "getsecurity"}}},
        LoginCase{"NoPassword", {{"merchant", "1234"}, {"zovaction", "getckform"}}},
        LoginCase{"NoMerchant", {{"password", kPassword}, {"zovaction", "uploadshipping"}}},
        LoginCase{"WrongPasswordForShipping",
                  {{"merchant", "1234"}, {"password", ""}, {"zovaction", "uploadshipping"}, {"shipping", "~type=0"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// All five shipping fields are sent because leaving one out is refused (see ShippingFieldMissing).
// Values are stored exactly, including the CR LF.
TEST_F(SandboxTest, ShippingIsKeptAndAccepted) {
  const Answer answer = Post("uploadshipping", {{"discount", ""},
                                                {"handling", "~base=2.00~caption=Handling Charge:"},
                                                {"insurance", ""},
                                                {"minimum", ""},
                                                {"shipping", "~type=0~chart=Ground\r\n"}});
  EXPECT_THAT(answer.body, Not(HasSubstr(kNotChangedMarker)));
  EXPECT_TRUE(answer.state_changed);
  ASSERT_NE(Held(), nullptr);
  EXPECT_EQ(FieldValue(Held()->shipping, "handling"), "~base=2.00~caption=Handling Charge:");
  EXPECT_EQ(FieldValue(Held()->shipping, "shipping"), "~type=0~chart=Ground\r\n");
}

struct RefusalCase {
  const char* name;
  const char* action;
  Fields fields;
  const char* reason;
};

class UploadRefusedTest : public SandboxTest, public ::testing::WithParamInterface<RefusalCase> {};

// Status must be 400 or above, the reason must appear in the body, and no part of the upload may
// be kept.
TEST_P(UploadRefusedTest, SaysNotChangedAndKeepsNothing) {
  const Answer answer = Post(GetParam().action, GetParam().fields);
  EXPECT_THAT(answer.body, HasSubstr(kNotChangedMarker));
  EXPECT_THAT(answer.body, Not(HasSubstr(kChangedMarker)));
  EXPECT_THAT(answer.body, HasSubstr(GetParam().reason));
  EXPECT_GE(answer.status, 400);
  EXPECT_FALSE(answer.state_changed);
  if (const MerchantState* held = Held()) {
    EXPECT_TRUE(held->shipping.empty());
    EXPECT_FALSE(held->has_colors);
    EXPECT_FALSE(held->has_security);
    EXPECT_FALSE(held->has_checkout);
  }
}

// Reasons drawn from input appear HTML-escaped, as "&lt;b&gt;" and "&lt;script&gt;" show. Commas
// are refused inside amounts. A 27-value list is refused, while 28 values are accepted in
// ColoursAreKept, and there the 28th value "<b>" fails as a non-number.
INSTANTIATE_TEST_SUITE_P(
    Uploads, UploadRefusedTest,
    ::testing::Values(
        RefusalCase{"ShippingFieldMissing", "uploadshipping",
                    {{"discount", ""}, {"handling", ""}, {"insurance", ""}, {"shipping", "~type=0"}}, "minimum"},
        RefusalCase{"ShippingWithoutType", "uploadshipping",
                    {{"discount", ""}, {"handling", ""}, {"insurance", ""}, {"minimum", ""}, {"shipping", "x"}},
                    "~type="},
        RefusalCase{"ShippingRateWithAComma", "uploadshipping",
                    {{"discount", ""}, {"handling", ""}, {"insurance", ""}, {"minimum", ""},
                     {"shipping", "~type=0~chart=Ground, 5 days = $1,000;\r\n"}},
                    "holds a comma"},
        RefusalCase{"ChartWithAComma", "uploadshipping",
                    {{"discount", ""}, {"handling", ""}, {"insurance", ""}, {"minimum", ""},
                     {"shipping", "~type=3~comparison=bytotal~chart=;0-5;20-7,5;\n"}},
                    "holds a comma"},
        RefusalCase{"HandlingWithAComma", "uploadshipping",
                    {{"discount", ""}, {"handling", "~base=2,50~caption=Handling, per order:~type=0"}, {"insurance", ""},
                     {"minimum", ""}, {"shipping", "~type=0"}},
                    "holds a comma"},
        RefusalCase{"ColoursMissing", "uploadcolors", {}, "colors"},
        RefusalCase{"TwentySevenColours", "uploadcolors", {{"colors", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27"}}, "27 values"},
        RefusalCase{"ColourNotANumber", "uploadcolors",
                    {{"colors", "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,<b>"}},
                    "&lt;b&gt;"},
        RefusalCase{"UnknownLevel", "uploadsecurity", {{"security", "max"}, {"encryptkey", ""}, {"urlpath", ""}}, "max"},
        RefusalCase{"EncryptionWithoutKey", "uploadsecurity",
                    {{"security", "encrypt"}, {"encryptkey", ""}, {"urlpath", ""}}, "private key"},
        RefusalCase{"SecurityFieldsMissing", "uploadsecurity", {{"security", "default"}}, "urlpath"},
        RefusalCase{"CheckoutPageMissing", "Accept New Checkout HTML", {}, "checkouthtml"},
        RefusalCase{"UnknownAction", "<script>", {}, "&lt;script&gt;"},
        RefusalCase{"NoAction", "", {}, "no zovaction"}),
    [](const auto& info) { return std::string(info.param.name); });

// A comma in a chart line's name or in a caption is accepted, unlike the commas inside amounts
// that the refusal cases use.
TEST_F(SandboxTest, CommasInNamesAndCaptionsAreNotAmounts) {
  const Answer answer = Post("uploadshipping", {{"discount", ""},
                                                {"handling", "~base=2.50~caption=Handling, per order:~type=0"},
                                                {"insurance", ""},
                                                {"minimum", ""},
                                                {"shipping", "~type=4~chart=Ground, slow;0-5;\nAir;0-9;\n"}});
  EXPECT_THAT(answer.body, HasSubstr(kChangedMarker));
}

TEST_F(SandboxTest, ColoursAreKept) {
  std::string colors = "255";
  // "255" followed by 27 times ",-1" gives 28 values, the count that is accepted.
  for (int i = 1; i < 28; ++i) colors += ",-1";
  const Answer answer = Post("uploadcolors", {{"colors", colors}});
  EXPECT_THAT(answer.body, HasSubstr(kChangedMarker));
  EXPECT_EQ(Held()->colors, colors);
}

TEST_F(SandboxTest, SecurityRecordFollowsTheUpload) {
  Answer record = Post("getsecurity");
  // The record is plain key=value lines. Before any upload it reads level "default" with an empty
  // key and urlpath.
  EXPECT_EQ(record.body, "registered=yes\nlevel=default\nkey=\nurlpath=\n");
  const Answer upload =
      Post("uploadsecurity", {{"security", "force"}, {"encryptkey", "MyKey19"}, {"urlpath", "http://shop.example/"}});
  EXPECT_THAT(upload.body, HasSubstr(kChangedMarker));
  record = Post("getsecurity");
  EXPECT_EQ(record.body, "registered=yes\nlevel=force\nkey=MyKey19\nurlpath=http://shop.example/\n");
  // KeyFor reflects the key taken from the upload.
  EXPECT_EQ(sandbox_.KeyFor(kMerchant), "MyKey19");
}

TEST_F(SandboxTest, HeldKeyCannotBeChangedButMayBeSentAgain) {
  // Replaces the fixture's sandbox so the account starts out holding "OldKey".
  sandbox_ = Sandbox(MakeAccounts("OldKey"), State());
  EXPECT_THAT(Post("getsecurity").body, HasSubstr("\nkey=OldKey\n"));
  const Answer changed = Post("uploadsecurity", {{"security", "encrypt"}, {"encryptkey", "NewKey"}, {"urlpath", ""}});
  // A different key is refused while one is held; resending the same key is accepted and still
  // changes the level.
  EXPECT_THAT(changed.body, HasSubstr(kNotChangedMarker));
  const Answer same = Post("uploadsecurity", {{"security", "encrypt"}, {"encryptkey", "OldKey"}, {"urlpath", ""}});
  EXPECT_THAT(same.body, HasSubstr(kChangedMarker));
  EXPECT_EQ(Held()->level, "encrypt");
}

TEST_F(SandboxTest, CheckoutPageComesBackWholeAndUnchanged) {
  // Until a page is stored, getckform answers an empty body.
  EXPECT_EQ(Post("getckform").body, "") << "no page stored yet";
  const std::string page = "<html><body>a&b=c+d\r\n\xE9 Incorrect</body></html>";
  EXPECT_THAT(Post("Accept New Checkout HTML", {{"checkouthtml", page}}).body, HasSubstr(kChangedMarker));
  // The page must come back byte for byte, with '&', '+', CR LF and a high byte untouched.
  EXPECT_EQ(Post("getckform").body, page);
}

TEST_F(SandboxTest, UnknownMerchantIsRefusedAndRetrievalAsksForTheLogin) {
  // An order with no merchant field, or with an unknown one, gets 400, and the unknown name is
  // echoed HTML-escaped.
  EXPECT_EQ(sandbox_.Order({{"additem", "Buy"}}).status, 400);
  const Answer unknown = sandbox_.Order({{"merchant", "<9>"}, {"additem", "Buy"}});
  EXPECT_EQ(unknown.status, 400);
  EXPECT_THAT(unknown.body, HasSubstr("&lt;9&gt;"));
  // Retrieve shows its own login form for an empty form, a missing password, a base64 "m" query
  // with an empty password, and a wrong password; none of them lists orders.
  for (const Fields& form : {Fields{}, Fields{{"merchant", kMerchant}, {"getorders", "Retrieve Orders"}},
                             Fields{{"m", Encode64(kMerchant)}, {"p", ""}, {"f", "getorders"}},
                             Fields{{"merchant", kMerchant}, {"password", "wrong"}}}) {
    const Answer login = sandbox_.Retrieve(form);
    EXPECT_THAT(login.body, HasSubstr(kSerialPromptMarker));
    EXPECT_THAT(login.body, HasSubstr(std::string("action=\"") + kRetrievePath));
    EXPECT_THAT(login.body, Not(HasSubstr("<h1>Orders</h1>")));
  }
  // With the right password and nothing stored, the page says "No orders.".
  EXPECT_THAT(sandbox_.Retrieve({{"merchant", kMerchant}, {"password", kPassword}}).body, HasSubstr("No orders."));
}

TEST_F(SandboxTest, AdminPageAsksForThePasswordAndShowsNoSecrets) {
  sandbox_ = Sandbox(MakeAccounts("PrivKey"), State());
  // The admin page takes the merchant base64-encoded in "m". A wrong or missing password answers
  // status 200 with the login page, as a refused post does.
  for (const Fields& query : {Fields{{"m", Encode64(kMerchant)}, {"p", ""}, {"f", ""}}, Fields{{"m", Encode64("9999")}}}) {
    const Answer login = sandbox_.AdminPage(query);
    EXPECT_EQ(login.status, 200) << "as a refused post";
    EXPECT_THAT(login.body, HasSubstr(kIncorrectLoginMarker));
    EXPECT_THAT(login.body, HasSubstr(kSerialPromptMarker));
  }
  // Both the query route and a posted "login" action show the account page without the held key or
  // the password.
  for (const Answer& page : {sandbox_.AdminPage({{"m", Encode64(kMerchant)}, {"p", kPassword}, {"f", ""}}),
                             sandbox_.Admin({{"merchant", kMerchant}, {"password", kPassword}, {"zovaction", "login"}})}) {
    EXPECT_EQ(page.status, 200);
    EXPECT_THAT(page.body, HasSubstr("Account 1234"));
    EXPECT_THAT(page.body, Not(HasSubstr("PrivKey")));
    EXPECT_THAT(page.body, Not(HasSubstr(kPassword)));
  }
}

TEST_F(SandboxTest, HostileInputGetsAnAnswerNeverACrash) {
  sandbox_ = Sandbox(MakeAccounts("PrivKey"), State());
  // A fixed seed with a linear congruential step makes all 500 rounds repeat identically on every
  // run.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // The explicit length 14 keeps the embedded NUL within the alphabet.
  const std::string alphabet = std::string("=&%+~/\n\r\0<>\"'", 14) + "abcmerchant1234zovactionpassword";
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const std::size_t length = next() % 200;
    for (std::size_t i = 0; i < length; ++i) {
      // About one character in four is an arbitrary byte; the rest come from separators and words
      // the parsers look for.
      text += (next() % 4 == 0) ? static_cast<char>(next() & 0xFF) : alphabet[next() % alphabet.size()];
    }
    Fields form = ParseForm(text);
    State state;
    std::string error;
    // The result is ignored; the call only has to return.
    ParseState(text, state, error);
    form.emplace_back("merchant", kMerchant);
    // The merchant is appended after the random fields, and the order endpoint must still answer
    // with a non-empty body.
    EXPECT_FALSE(sandbox_.Order(form).body.empty());
    form.emplace_back("password", kPassword);
    // Alternates between two upload actions so that both validators see the random fields.
    form.emplace_back("zovaction", round % 2 ? "uploadsecurity" : "uploadcolors");
    sandbox_.Admin(form);
    sandbox_.Retrieve(form);
    sandbox_.AdminPage(form);
  }
  State reread;
  std::string error;
  // Whatever the rounds stored, the sandbox's state must still serialize into text that ParseState
  // accepts.
  EXPECT_TRUE(ParseState(SerializeState(sandbox_.state()), reread, error)) << error;
}

}  // namespace
}  // namespace quillcart::sandbox
