// The store settings and checkout pages through the quillcart tool, posted
// to the real sandbox program; the password comes on standard input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "checkout/checkout_page.h"
#include "sandbox/shop/shop_db.h"
#include "sandbox/shop/state.h"
#include "services/encodings.h"
#include "services/endpoints.h"
#include "services/store.h"
#include "services/text_codec.h"
#include "settings/shop_colors.h"
#include "storefront/field_protection.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/sandbox_process.h"

namespace quillcart {
namespace {

using testing::CliRun;
using testing::CliTest;
using testing::kRefused;
using testing::Slurp;

// Exit code for failures reported by the service or the password check, kept apart from kRefused,
// which is for bad input.
constexpr int kFailed = 1;
// The password the sandbox accepts. It holds &, = and +, characters that form-encoded text treats
// specially.
constexpr const char* kPassword = "s3cret&=+";

// A store whose merchant account 1234 posts to a sandbox of its own.
class CliSandboxTest : public CliTest {
 protected:
  void SetUp() override {
    UseAccount("1234", "Acme Widgets");
    WriteEndpointDefaults();
    // An admin endpoint is stored beside the endpoint defaults for every sandbox test.
    WriteProductValue(kAdminEndpointName, "http://cart.quillcart.example/a/admin.dll");
  }
  void TearDown() override {
    // The sandbox object is destroyed before the route variable is removed. A later test therefore
    // does not inherit a route to this test's sandbox.
    sandbox_.reset();
    unsetenv("QUILLCART_CONNECT_TO");
  }

  // `more` are further sandbox arguments (a key the service holds, say).
  void StartSandbox(const std::vector<std::string>& more = {}) {
    // The sandbox accepts merchant 1234 with kPassword and keeps what it receives in the state
    // file that Held reads back.
    std::vector<std::string> arguments = {"--merchant", "1234", "--password", kPassword, "--state", StatePath()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    sandbox_ = std::make_unique<testing::SandboxProcess>(arguments);
    // An ASSERT inside a helper returns only from the helper. The test then goes on and fails at
    // its own later checks.
    ASSERT_GT(sandbox_->port(), 0) << "the sandbox did not start";
    // Every later Quillcart run in the test gets the sandbox's route through this environment
    // variable.
    setenv("QUILLCART_CONNECT_TO", sandbox_->Route().c_str(), 1);
  }

  std::string StatePath() const { return (work_.path() / "state.txt").string(); }
  std::string Path(const std::string& name) const { return (work_.path() / name).string(); }

  // What the sandbox holds for the merchant.
  sandbox::MerchantState Held() {
    // Reads the state file afresh on each call, so it reflects the latest run. A merchant the
    // sandbox never heard from comes back as an empty MerchantState.
    sandbox::State state;
    std::string error;
    EXPECT_TRUE(sandbox::ReadStateFile(StatePath(), state, error)) << error;
    auto it = state.merchants.find("1234");
    return it == state.merchants.end() ? sandbox::MerchantState{} : it->second;
  }

  // Returns the first shipping field with that name. If none exists it returns "(missing)", so a
  // failed comparison shows that the field was absent.
  static std::string ShippingField(const sandbox::MerchantState& held, const std::string& name) {
    for (const auto& [field, value] : held.shipping)
      if (field == name) return value;
    return "(missing)";
  }

  testing::HttpWorkFolder work_{"quillcart-cli"};
  std::unique_ptr<testing::SandboxProcess> sandbox_;
};

// ---- Uploads ---------------------------------------------------------------

struct UploadCase {
  const char* name;
  std::vector<std::vector<std::string>> before;  // runs that need no password
  std::vector<std::string> upload;
  // True when the sandbox holds what the upload carries.
  bool (*held)(const sandbox::MerchantState&);
};

void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class CliUploadTest : public CliSandboxTest, public ::testing::WithParamInterface<UploadCase> {};

// One case per upload command. Each "before" run stores local settings without a password, and the
// upload then sends them.
const std::vector<UploadCase> kUploads = {
    {"Shipping",
     {{"shipping", "set", "--method", "single-rate-chart", "--chart-compare-by", "weight", "--rate-chart", "0=4",
       "--rate-chart", "10=7.5", "--rate-chart", "5=6", "--handling", "on", "--handling-charge", "2.50"}},
     {"shipping", "upload"},
     [](const sandbox::MerchantState& held) {
       // The chart was typed as 0, 10, 5 and arrives sorted by break point: ;0-4;5-6;10-7.5;.
       return !held.shipping.empty() && held.shipping.back().second ==
                                            "~type=3~comparison=byweight~chart=;0-4;5-6;10-7.5;\n";
     }},
    {"Colors",
     {{"colors", "set", "--main-page-background", "#FFEEDD", "--link", "clRed"}},
     {"colors", "upload"},
     [](const sandbox::MerchantState& held) {
       // Only the start of the held colour list is compared.
       return held.has_colors && held.colors.rfind("-1,14544639,255,-1,", 0) == 0;
     }},
    {"Security", {}, {"security", "upload", "--url-root", "http://shop.example/"},
     [](const sandbox::MerchantState& held) {
       // With no security set first, the upload carries the default level and the given URL root.
       return held.has_security && held.level == "default" && held.urlpath == "http://shop.example/";
     }},
    {"Checkout",
     {{"checkout", "create", "--editor", "dw", "--out", "PAGE"}},
     {"checkout", "upload", "PAGE"},
     [](const sandbox::MerchantState& held) {
       // The page made by the before run is uploaded from the same path, which WithPage
       // substitutes for PAGE.
       return held.has_checkout && held.checkout_html.find("Proceed With Checkout") != std::string::npos;
     }},
};

// Works on a copy, swapping each "PAGE" for the page path, so the case's own vector stays
// untouched.
std::vector<std::string> WithPage(std::vector<std::string> args, const std::string& page) {
  for (std::string& arg : args)
    if (arg == "PAGE") arg = page;
  return args;
}

TEST_P(CliUploadTest, TheRightPasswordUploadsAndAWrongOneFailsWithAMessage) {
  const UploadCase& c = GetParam();
  StartSandbox();
  for (const std::vector<std::string>& args : c.before) {
    CliRun run = Quillcart(WithPage(args, Path("page.html")));
    ASSERT_EQ(run.code, 0) << run.err;
  }
  const std::vector<std::string> upload = WithPage(c.upload, Path("page.html"));

  // The wrong password runs first, so the held check afterwards shows that nothing from it reached
  // the service.
  CliRun wrong = Quillcart(upload, "not the password\n");
  EXPECT_EQ(wrong.code, kFailed) << wrong.err;
  EXPECT_NE(wrong.err.find("password is correct"), std::string::npos) << wrong.err;
  EXPECT_FALSE(c.held(Held())) << "nothing reaches the service";

  // Empty standard input means no password at all, which is refused as bad input with kRefused
  // rather than failing.
  CliRun none = Quillcart(upload, "");
  EXPECT_EQ(none.code, kRefused) << none.err;
  EXPECT_NE(none.err.find("no administrator password"), std::string::npos) << none.err;

  // Only now does the right password upload, and the checks below make sure neither stream shows
  // it.
  CliRun right = Quillcart(upload, std::string(kPassword) + "\n");
  EXPECT_EQ(right.code, 0) << right.err;
  EXPECT_TRUE(c.held(Held()));
  EXPECT_EQ(right.err.find(kPassword), std::string::npos) << "the password is never shown";
  EXPECT_EQ(right.out.find(kPassword), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Commands, CliUploadTest, ::testing::ValuesIn(kUploads),
                         [](const auto& info) { return std::string(info.param.name); });

// A chart method chosen without typing a chart uploads the chart the dialog
// shows and would send for the same stored values: the zero row at least.
struct ChartMethodCase {
  const char* name;
  // Account values written to the store before the set runs, as if saved by an earlier session.
  std::vector<std::pair<std::string, std::string>> stored;
  std::vector<std::string> set;
  std::string shipping;  // the uploaded shipping text
};

class CliChartMethodTest : public CliSandboxTest, public ::testing::WithParamInterface<ChartMethodCase> {};

TEST_P(CliChartMethodTest, UploadsTheChartTheDialogShows) {
  const ChartMethodCase& c = GetParam();
  for (const auto& [name, text] : c.stored) ASSERT_EQ(WriteAccountValue(name, text), kStatusOk);
  StartSandbox();
  CliRun set = Quillcart(c.set);
  ASSERT_EQ(set.code, 0) << set.err;
  CliRun upload = Quillcart({"shipping", "upload"}, std::string(kPassword) + "\n");
  ASSERT_EQ(upload.code, 0) << upload.err;
  // Only the "shipping" field of the held upload is compared.
  EXPECT_EQ(ShippingField(Held(), "shipping"), c.shipping);
}

// A single chart never typed uploads one zero row, "0-0". A stored chart is reused with the
// compare-by the set names. Multiple charts never typed send no chart part at all. A named chart
// without rows, Air, gets the zero row while Ground keeps its stored row.
INSTANTIATE_TEST_SUITE_P(
    Methods, CliChartMethodTest,
    ::testing::Values(
        ChartMethodCase{"SingleChartNeverTyped", {}, {"shipping", "set", "--method", "single-rate-chart"},
                        "~type=3~comparison=bytotal~chart=;0-0;\n"},
        ChartMethodCase{"SingleChartStoredEarlier",
                        {{"RateChartData", ";0-5;10-7.5;\n"}},
                        {"shipping", "set", "--method", "single-rate-chart", "--chart-compare-by", "weight"},
                        "~type=3~comparison=byweight~chart=;0-5;10-7.5;\n"},
        ChartMethodCase{"MultipleChartsNeverTyped", {}, {"shipping", "set", "--method", "multiple-rate-chart"},
                        "~type=4~comparison=bytotal"},
        ChartMethodCase{"MultipleChartNamedWithoutRows",
                        {{"RateChartChoices", "Ground\r\nAir\r\n"}, {"MRateChartData", "Ground;0-5;\n"}},
                        {"shipping", "set", "--method", "multiple-rate-chart"},
                        "~type=4~comparison=bytotal~chart=Ground;0-5;\nAir;0-0;\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliSandboxTest, AnUnreachableServiceFailsTheUpload) {
  // With the sandbox started under the close fault, each command, the reads included, must exit
  // kFailed. Each prints an error starting "quillcart: " and nothing on standard output.
  StartSandbox({"--fault", "close"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"shipping", "upload"}, std::vector<std::string>{"colors", "upload"},
        std::vector<std::string>{"security", "show", "--service"}, std::vector<std::string>{"checkout", "download"}}) {
    SCOPED_TRACE(args[0]);
    CliRun run = Quillcart(args, std::string(kPassword) + "\n");
    EXPECT_EQ(run.code, kFailed) << run.err;
    EXPECT_NE(run.err.find("quillcart: "), std::string::npos);
    EXPECT_EQ(run.out, "");
  }
}

// ---- Checkout pages ----------------------------------------------------------

TEST_F(CliSandboxTest, CheckoutPageGoesUpAndComesBackByteForByte) {
  StartSandbox();
  // A download before any upload fails with the service's message that no checkout form exists.
  CliRun none = Quillcart({"checkout", "download"}, std::string(kPassword) + "\n");
  EXPECT_EQ(none.code, kFailed);
  EXPECT_NE(none.err.find("No Checkout Form has been created"), std::string::npos) << none.err;

  // A page with Windows-1252 bytes and a CRLF, written to the file raw.
  const std::string page = "<form>Caf\xE9 \x80 checkout</form>\r\n";
  std::ofstream(Path("mine.html"), std::ios::binary) << page;
  ASSERT_EQ(Quillcart({"checkout", "upload", Path("mine.html")}, std::string(kPassword) + "\n").code, 0);

  CliRun to_file = Quillcart({"checkout", "download", "--out", Path("back.html")}, std::string(kPassword) + "\n");
  ASSERT_EQ(to_file.code, 0) << to_file.err;
  // The downloaded file matches the uploaded bytes exactly, CRLF and Windows-1252 bytes included.
  EXPECT_EQ(Slurp(Path("back.html")), page) << "Windows-1252 in files";
  CliRun to_terminal = Quillcart({"checkout", "download"}, std::string(kPassword) + "\n");
  // On the terminal the same page is converted to UTF-8, and the CRLF line end is kept.
  EXPECT_EQ(to_terminal.out, "<form>Caf\xC3\xA9 \xE2\x82\xAC checkout</form>\r\n") << "UTF-8 on the terminal";

  CliRun wrong = Quillcart({"checkout", "download", "--out", Path("wrong.html")}, "guess\n");
  EXPECT_EQ(wrong.code, kFailed);
  EXPECT_NE(wrong.err.find("password is correct"), std::string::npos) << wrong.err;
  // After a refused password, no output file exists.
  EXPECT_FALSE(std::ifstream(Path("wrong.html")).good()) << "no file for a refused download";
}

TEST_F(CliTest, CheckoutCreateWritesTheDialogsPage) {
  UseAccount("1234", "Acme Widgets");
  WriteEndpointDefaults();
  // The expected page comes from CheckoutPage with the options these flags describe. The command
  // must therefore produce the dialog's page byte for byte.
  CheckoutOptions options;
  options.confirm_caption = "Buy Now \xE9";
  options.international = true;
  options.required.fill(false);
  // Chained assignment sets the three required boxes that the two --required flags name.
  options.required[kBillName] = options.required[kCardNumber] = options.required[kElectronicCheckFields] = true;
  options.payments.fill(false);
  options.payments[kVisa] = options.payments[kElectronicCheck] = true;
  const std::string out = store_.folder() + "/checkout.html";
  // The caption is given in UTF-8 here and must match the Windows-1252 caption in the options.
  CliRun run = Quillcart({"checkout", "create", "--editor", "dw", "--out", out, "--confirm-caption",
                          "Buy Now \xC3\xA9", "--international", "--processing", "authorizenet", "--required",
                          "bill-name,card-number", "--required", "electronic-check", "--payment-types",
                          "visa,electronic-check"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Slurp(out), CheckoutPage(options, "dw", CurrentCheckoutAccount(), ""));

  // Without --out or options, the default page goes to standard output, converted to UTF-8.
  CliRun defaults = Quillcart({"checkout", "create", "--editor", "dw"});
  ASSERT_EQ(defaults.code, 0) << defaults.err;
  EXPECT_EQ(defaults.out, Cp1252ToUtf8(CheckoutPage(CheckoutOptions{}, "dw", CurrentCheckoutAccount(), "")));
}

// ---- Shipping ------------------------------------------------------------

TEST_F(CliTest, ShippingSetStoresWhatTheDialogStoresAndShowPrintsItBack) {
  UseAccount("1234", "Acme Widgets");
  // One set run with many flags. The loop below checks that each value name under the account
  // holds the text the dialog would save.
  CliRun set = Quillcart({"shipping", "set", "--method", "multiple-rate-chart", "--named-chart", "Ground:0=5,10=8",
                          "--named-chart", "Air:0=15", "--user-choice", "Snail Mail=$2.50", "--discount", "on",
                          "--discount-type", "percent", "--discount-by", "150", "--ups-services",
                          "ups-ground,ups-standard-to-canada", "--shipping-message", "Caf\xC3\xA9 rates"});
  ASSERT_EQ(set.code, 0) << set.err;
  struct Stored {
    const char* name;
    std::string text;
  };
  // Amounts are normalised: "$2.50" is saved as "$2.5" with spaces round the equals sign. The 150
  // percent discount is saved as 100. The two UPS services set two of the eleven slots to 1.
  for (const Stored& s : std::vector<Stored>{
           {"OSta", "4"},
           {"MRateChartData", "Ground;0-5;10-8;\nAir;0-15;\n"},
           {"RateChartChoices", "Ground\r\nAir\r\n"},
           {"OShp", "Snail Mail = $2.5;\r\n"},
           {"GlobalDisEnabled", "1"},
           {"GlobalDisRate", "100"},
           {"UPSService", "0;0;0;0;0;0;1;1;0;0;0;"},
           {"OSmg", "Caf\xE9 rates"},
           // Values not given are saved as the dialog shows them.
           {"HandlingLabel", "Handling Charge:"},
           {"OSCompareType", "0"},
       }) {
    EXPECT_EQ(ReadAccountValue(s.name), s.text) << s.name;
  }

  // show prints one flag-tab-value line per setting, in the flags' own form. The choice rate
  // appears without its dollar sign and the message in UTF-8.
  CliRun show = Quillcart({"shipping", "show"});
  ASSERT_EQ(show.code, 0) << show.err;
  for (const char* line : {"method\tmultiple-rate-chart\n", "named-chart\tGround:0=5,10=8\n",
                           "named-chart\tAir:0=15\n", "user-choice\tSnail Mail=2.5\n", "discount-by\t100\n",
                           "ups-services\tups-ground,ups-standard-to-canada\n", "shipping-message\tCaf\xC3\xA9 rates\n"}) {
    EXPECT_NE(show.out.find(line), std::string::npos) << line << show.out;
  }

  // A later set keeps what it does not name.
  ASSERT_EQ(Quillcart({"shipping", "set", "--handling", "on"}).code, 0);
  // The charts from the first set survive, and the new handling flag is saved as "1".
  EXPECT_EQ(ReadAccountValue("MRateChartData"), "Ground;0-5;10-8;\nAir;0-15;\n");
  EXPECT_EQ(ReadAccountValue("HandlingEnabled"), "1");
}

// ---- Colours -------------------------------------------------------------

TEST_F(CliTest, ColorsSetAndShowSpeakWebColoursAndStoreColourReferences) {
  UseAccount("1234", "Acme Widgets");
  // Three colour spellings: #RRGGBB, a $-prefixed colour reference taken as written, and a named
  // colour.
  ASSERT_EQ(Quillcart({"colors", "set", "--title-bar-background", "#102030", "--link", "$0000FF",
                       "--footer-text", "clYellow"})
                .code,
            0);
  ShopColors colors;
  std::string problem;
  ASSERT_TRUE(ParseShopColors(ReadAccountValue(kShopColorsValueName), colors, problem)) << problem;
  EXPECT_EQ(colors[5], 0x302010) << "#RRGGBB is stored as 0x00BBGGRR";
  // "$0000FF" is stored unchanged as 0x0000FF. Read as 0x00BBGGRR, its low byte is red, so show
  // prints it as #FF0000 below.
  EXPECT_EQ(colors[kLinkValue], 0x0000FF);
  EXPECT_EQ(colors[24], 0x00FFFF);
  // A colour not named stays kColorNotSet.
  EXPECT_EQ(colors[0], kColorNotSet);

  CliRun show = Quillcart({"colors", "show"});
  ASSERT_EQ(show.code, 0) << show.err;
  for (const char* line : {"title-bar-background\t#102030\n", "link\t#FF0000\n", "main-page-text\tdefault\n"})
    EXPECT_NE(show.out.find(line), std::string::npos) << line << show.out;

  // --reset sets all 28 slots back to -1, and only the colour named alongside it is filled.
  // #000001 becomes 0x010000, that is 65536, in slot 10 counting from 0.
  ASSERT_EQ(Quillcart({"colors", "set", "--reset", "--taxes-text", "#000001"}).code, 0);
  EXPECT_EQ(ReadAccountValue(kShopColorsValueName), "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,65536,-1,-1,-1,-1,-1,-1,-1,-1,"
                                                   "-1,-1,-1,-1,-1,-1,-1,-1,-1");
}

TEST_F(CliTest, BrokenStoredColoursAreReportedNotReplaced) {
  UseAccount("1234", "Acme Widgets");
  // Three values instead of 28 cannot be parsed. show, set and upload must each exit kFailed, and
  // the stored text is left unchanged rather than overwritten.
  ASSERT_EQ(WriteAccountValue(kShopColorsValueName, "1,2,3"), kStatusOk);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"colors", "show"},
                                                std::vector<std::string>{"colors", "set", "--link", "#000000"},
                                                std::vector<std::string>{"colors", "upload"}}) {
    SCOPED_TRACE(args[1]);
    // Standard input carries a password for the upload case.
    CliRun run = Quillcart(args, "pw\n");
    EXPECT_EQ(run.code, kFailed);
    EXPECT_NE(run.err.find("cannot be read"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadAccountValue(kShopColorsValueName), "1,2,3");
}

// ---- Security --------------------------------------------------------------

TEST_F(CliSandboxTest, SecurityKeyIsReadWithoutEchoStoredScrambledAndUploaded) {
  StartSandbox();
  // The key comes on standard input twice, as entry and confirmation, so none of it appears on the
  // command line.
  CliRun set = Quillcart({"security", "set", "--mode", "encryption", "--new-key"}, "Pa55word\nPa55word\n");
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(ReadAccountValue(kSecurityValueName), "encrypt");
  EXPECT_EQ(StoredPrivateKey(), "Pa55word");
  // StoredPrivateKey gives the key back, yet the raw stored value does not contain it.
  EXPECT_EQ(ReadAccountValue(kEncryptionKeyValueName).find("Pa55word"), std::string::npos);

  CliRun show = Quillcart({"security", "show"});
  // show reports only that a key is held, never the key itself.
  EXPECT_EQ(show.out, "mode\tencryption\nprivate-key\theld\n");

  CliRun upload = Quillcart({"security", "upload"}, std::string(kPassword) + "\n");
  ASSERT_EQ(upload.code, 0) << upload.err;
  EXPECT_EQ(Held().level, "encrypt");
  EXPECT_EQ(Held().key, "Pa55word");

  CliRun service = Quillcart({"security", "show", "--service"}, std::string(kPassword) + "\n");
  ASSERT_EQ(service.code, 0) << service.err;
  // The service reports an empty URL root, since none was uploaded.
  EXPECT_EQ(service.out, "mode\tencryption\nurl-root\t\nprivate-key\theld\n");
  // The key must not appear in any stream of the four runs.
  for (const CliRun& run : {set, show, upload, service}) {
    EXPECT_EQ(run.out.find("Pa55word"), std::string::npos);
    EXPECT_EQ(run.err.find("Pa55word"), std::string::npos);
  }
}

TEST_F(CliSandboxTest, SecurityUploadTakesTheKeyTheServiceAlreadyHolds) {
  // The sandbox starts already holding a key of its own.
  StartSandbox({"--key", "ServiceKey"});
  ASSERT_EQ(Quillcart({"security", "set", "--mode", "forced-encryption", "--new-key"}, "Other\nOther\n").code, 0);
  CliRun upload = Quillcart({"security", "upload"}, std::string(kPassword) + "\n");
  ASSERT_EQ(upload.code, 0) << upload.err;
  // The upload keeps the service's key over the one just typed and sends the forced level as
  // "force". The service's key is then also stored locally.
  EXPECT_EQ(Held().key, "ServiceKey");
  EXPECT_EQ(Held().level, "force");
  EXPECT_EQ(StoredPrivateKey(), "ServiceKey") << "the service's key is stored here, as the dialog does";
}

TEST_F(CliTest, SecuritySetKeepsAKeyStoredOnAnotherComputer) {
  UseAccount("1234", "Acme Widgets");
  // The key is encoded under a fixed machine key source, then the default source is restored. This
  // computer can no longer read that key.
  SetMachineKeySource([] { return std::string("\x01\x02\x03\x04", 4); });
  ASSERT_EQ(WriteAccountValues({{kEncryptionKeyValueName, EncodeStoredKey("Elsewhere")},
                                {kEncryptionKeyCheckValueName, StoredKeyCheck("Elsewhere")}}),
            kStatusOk);
  SetMachineKeySource(nullptr);
  const std::string before = ReadAccountValue(kEncryptionKeyValueName);
  CliRun show = Quillcart({"security", "show"});
  EXPECT_NE(show.out.find("another computer"), std::string::npos) << show.out;
  // A mode that needs the key fails with kFailed and names the other computer.
  CliRun set = Quillcart({"security", "set", "--mode", "encryption"});
  EXPECT_EQ(set.code, kFailed);
  EXPECT_NE(set.err.find("another computer"), std::string::npos) << set.err;
  EXPECT_EQ(ReadAccountValue(kEncryptionKeyValueName), before);
  EXPECT_EQ(Quillcart({"security", "set", "--mode", "standard"}).code, 0) << "a mode without a key is fine";
  // Neither the refused run nor the accepted one changes the stored key bytes.
  EXPECT_EQ(ReadAccountValue(kEncryptionKeyValueName), before) << "the key is left as it was";
}

// ---- Refused input -----------------------------------------------------------

struct RefusedSetting {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  const char* message;
};

void PrintTo(const RefusedSetting& c, std::ostream* os) { *os << c.name; }

class CliSettingRefusalTest : public CliTest, public ::testing::WithParamInterface<RefusedSetting> {};

TEST_P(CliSettingRefusalTest, RefusesWithExitTwoAndChangesNothing) {
  UseAccount("1234", "Acme Widgets");
  // Known values are seeded first. The checks after the run compare against them, so any write by
  // a refused command shows.
  ASSERT_EQ(WriteAccountValues({{"OSta", "1"}, {kShopColorsValueName, ""}, {kSecurityValueName, "url"}}), kStatusOk);
  const RefusedSetting& c = GetParam();
  CliRun run = Quillcart(c.args, c.input);
  EXPECT_EQ(run.code, kRefused) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadAccountValue("OSta"), "1");
  EXPECT_EQ(ReadAccountValue(kShopColorsValueName), "");
  EXPECT_EQ(ReadAccountValue(kSecurityValueName), "url");
}

// "12345678" is eight characters, one over the seven a break point takes, and "12345.678" is nine.
// In the shipping message, the third character is the first outside Windows-1252. Twenty key
// characters exceed 19, and 81 caption characters exceed 80. The key cases pass both entries on
// standard input.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CliSettingRefusalTest,
    ::testing::Values(
        RefusedSetting{"NotAnAmount", {"shipping", "set", "--method", "ups", "--unit-rate", "5x"}, "", "--unit-rate"},
        RefusedSetting{"UnknownMethod", {"shipping", "set", "--method", "pigeon"}, "", "is not one of"},
        RefusedSetting{"DashInMinimumMessage", {"shipping", "set", "--minimum-message", "Buy 2 - or more"}, "",
                       "dashes"},
        RefusedSetting{"ChartPointWithoutCharge", {"shipping", "set", "--rate-chart", "5"}, "", "BREAK=CHARGE"},
        RefusedSetting{"BreakPointLongerThanItsField", {"shipping", "set", "--rate-chart", "12345678=5"}, "",
                       "at most 7 characters"},
        RefusedSetting{"ChargeLongerThanItsField", {"shipping", "set", "--named-chart", "Air:0=12345.678"}, "",
                       "at most 7 characters"},
        RefusedSetting{"UnknownUpsService", {"shipping", "set", "--ups-services", "ups-grund"}, "", "ups-ground"},
        RefusedSetting{"LongPostalCode", {"shipping", "set", "--ups-postal-code", "123456"}, "", "at most 5"},
        RefusedSetting{"OutsideTheCodePage", {"shipping", "set", "--shipping-message", "ab\xE6\x97\xA5"}, "",
                       "at character 3"},
        RefusedSetting{"UserChoiceRatePastAnyOrder", {"shipping", "set", "--user-choice", "Ground=1e309"}, "",
                       "--user-choice: \"Ground=1e309\": the rate must be a number from 0 to 99999999.99"},
        RefusedSetting{"NegativeBaseRateChoice", {"shipping", "set", "--base-rate-choice", "Air=-5"}, "",
                       "--base-rate-choice: \"Air=-5\": the rate must be a number from 0 to 99999999.99"},
        RefusedSetting{"UnitRatePastAnyOrder", {"shipping", "set", "--unit-rate", "99999999999999999999"}, "",
                       "--unit-rate: \"99999999999999999999\": the amount must be a number from 0 to 99999999.99"},
        RefusedSetting{"HandlingChargePastAnyOrder", {"shipping", "set", "--handling-charge", "100000000"}, "",
                       "--handling-charge: \"100000000\": the amount must be"},
        RefusedSetting{"InsuranceMinimumPastAnyOrder",
                       {"shipping", "set", "--insurance-minimum", "99999999999999999999"}, "", "--insurance-minimum"},
        RefusedSetting{"DiscountPastAnyOrder", {"shipping", "set", "--discount-exceeds", "99999999999999999999"}, "",
                       "--discount-exceeds"},
        RefusedSetting{"MinimumPastAnyOrder", {"shipping", "set", "--minimum-amount", "99999999999999999999"}, "",
                       "--minimum-amount"},
        RefusedSetting{"UpsCostPastAnyOrder", {"shipping", "set", "--ups-additional-cost", "99999999999999999999"},
                       "", "--ups-additional-cost"},
        RefusedSetting{"NothingToSet", {"shipping", "set"}, "", "nothing to set"},
        RefusedSetting{"ShortWebColour", {"colors", "set", "--link", "#12345"}, "", "--link"},
        RefusedSetting{"TooFewColours", {"colors", "set", "--all", "1,2"}, "", "not 28"},
        RefusedSetting{"EncryptionWithoutKey", {"security", "set", "--mode", "encryption"}, "",
                       "You must enter a Private Key"},
        RefusedSetting{"KeysDiffer", {"security", "set", "--mode", "encryption", "--new-key"}, "abc\nabd\n",
                       "must match"},
        RefusedSetting{"KeyTooLong", {"security", "set", "--new-key"}, "12345678901234567890\n12345678901234567890\n",
                       "at most 19"},
        RefusedSetting{"NoKeyGiven", {"security", "set", "--new-key"}, "", "no private key"},
        RefusedSetting{"UnknownMode", {"security", "set", "--mode", "paranoid"}, "", "--mode"},
        RefusedSetting{"QuoteInCaption", {"checkout", "create", "--confirm-caption", "Say \"yes\""}, "",
                       "double quote"},
        RefusedSetting{"EmptyCaption", {"checkout", "create", "--confirm-caption", ""}, "", "needs a caption"},
        RefusedSetting{"LongCaption", {"checkout", "create", "--confirm-caption", std::string(81, 'x')}, "",
                       "at most 80"},
        RefusedSetting{"ElectronicCheckWithoutProcessing",
                       {"checkout", "create", "--payment-types", "visa,electronic-check"}, "", "authorizenet"},
        RefusedSetting{"UnknownBox", {"checkout", "create", "--required", "bill-nam"}, "", "did you mean bill-name"},
        RefusedSetting{"PageOnStandardInput", {"checkout", "upload", "-"}, "pw\n", "give the page as a file"},
        RefusedSetting{"UnknownEditor", {"checkout", "create", "--editor", "vi"}, "", "--editor"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The command line's conventions -------------------------------------

TEST_F(CliTest, UsageErrorsSayWhatWasWrongAndSuggestTheNearestName) {
  // An account is set, so every failure comes from the command line itself.
  UseAccount("1234", "Acme Widgets");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // A name close to a known one gets a suggestion. "frobnicate" gets none, so its message ends
  // right after the name.
  for (const Case& c : std::vector<Case>{
           {{"shiping", "show"}, "unknown command shiping; did you mean shipping?"},
           {{"frobnicate"}, "unknown command frobnicate\n"},
           {{"colors", "sho"}, "unknown command sho; did you mean show?"},
           {{"shipping", "set", "--metod", "ups"}, "unknown flag --metod for shipping set; did you mean --method?"},
           {{"--versio"}, "unknown flag --versio; did you mean --version?"},
           {{"button", "purchase", "--sku", "S", "--descripton", "d"}, "did you mean --description?"},
           {{"security", "show", "extra"}, "not expected: extra"},
           {{"checkout", "upload"}, "PAGE is required"},
           {{"checkout"}, "subcommand is required"},
           {{"help", "colours"}, "there is no command colours; did you mean colors?"},
       }) {
    SCOPED_TRACE(c.args[0]);
    CliRun run = Quillcart(c.args);
    EXPECT_EQ(run.code, kRefused) << "never one of CLI11's own codes";
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CliTest, HelpAndCompletionKnowTheSettingsCommands) {
  // Help for shipping set must list its flags, and the completion script must carry each settings
  // command's path and the --new-key flag.
  CliRun help = Quillcart({"help", "shipping", "set"});
  ASSERT_EQ(help.code, 0) << help.err;
  for (const char* flag : {"--method", "--rate-chart", "--ups-services", "--insurance-caption"})
    EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
  CliRun completion = Quillcart({"completion", "bash"});
  for (const char* path : {"/checkout/download", "/shipping/upload", "/colors/set", "/security/show"})
    EXPECT_NE(completion.out.find(path), std::string::npos) << path;
  EXPECT_NE(completion.out.find("--new-key"), std::string::npos);
}

}  // namespace
}  // namespace quillcart
