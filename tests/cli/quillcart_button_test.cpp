// Store buttons, catalogues, page conversion and audits through the
// quillcart tool, checked with the dialogs' own reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/endpoints.h"
#include "services/store.h"
#include "storefront/purchase_button.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/accepting_prompts.h"

namespace quillcart {
namespace {

using testing::CliRun;
using testing::CliTest;
using testing::kRefused;
using testing::Slurp;

// Fixture for the button, catalogue, convert and audit tests. Each test starts with merchant
// account 1234, named Acme Widgets, and the default endpoints written to the store. Its files live
// in the store's folder.
class CliButtonTest : public CliTest {
 protected:
  void SetUp() override {
    UseAccount("1234", "Acme Widgets");
    WriteEndpointDefaults();
  }
  // Joins a file name onto the store's folder. Every input and output file of these tests is built
  // here.
  std::string Path(const std::string& name) const { return store_.folder() + "/" + name; }
  void Write(const std::string& name, const std::string& text) const {
    // Binary mode keeps the CRLF line ends and the non-ASCII bytes of the test pages exactly as
    // given.
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  testing::AcceptingPrompter quiet_;
};

TEST_F(CliButtonTest, ButtonWrittenByTheToolReadsBackThroughTheDialogsReader) {
  // Arguments arrive as UTF-8. The price carries a leading dollar sign, and the second option adds
  // 2 for Large. The break "10:11" becomes the discount text "10-11;" checked below.
  CliRun run = Quillcart({"button", "purchase", "--sku", "B1", "--description", "Caf\xC3\xA9 mug", "--price", "$12.5",
                          "--weight", "1.234567", "--option", "Size:Small", "--option", "Size:Large:2", "--break",
                          "10:11", "--out", Path("b.html")});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string html = Slurp(Path("b.html"));
  // The description's two-byte UTF-8 sequence must appear in the file as its single Windows-1252
  // byte, the form the dialogs' reader takes in.
  EXPECT_NE(html.find("Caf\xE9 mug"), std::string::npos) << "Windows-1252 in the file";
  // Parsing with the dialogs' own reader shows that the tool and the dialogs agree on the markup,
  // not merely that some text appears in it.
  PurchaseButton read(html, "");
  EXPECT_EQ(read.sku, "B1");
  EXPECT_EQ(read.description, "Caf\xE9 mug");
  EXPECT_EQ(read.price, 12.5);
  EXPECT_EQ(read.weight, 1.234567);
  ASSERT_EQ(read.option_count, 2);
  EXPECT_EQ(read.options[1].label, "Large");
  EXPECT_EQ(read.options[1].adjustment, 2);
  EXPECT_EQ(read.quantity_discounts, "10-11;");

  // With --in and no field flags, the button is only read and printed. Standard output must carry
  // the description converted back to UTF-8.
  CliRun out = Quillcart({"button", "purchase", "--in", Path("b.html")});
  ASSERT_EQ(out.code, 0) << out.err;
  EXPECT_NE(out.out.find("Caf\xC3\xA9 mug"), std::string::npos) << "UTF-8 on the terminal";
}

// A hand-designed page is edited with --price alone. The card markup around the inputs must
// survive word for word. The description and the Buy caption come from the input file, since no
// flag replaced them.
TEST_F(CliButtonTest, EditingADesignedButtonKeepsItsMarkup) {
  Write("designed.html",
        "<form method=\"POST\" action=\"http://cart.quillcart.example/o/order.dll\">\r\n"
        "<div class=\"card\"><img src=\"mug.jpg\" alt=\"Mug\"><span class=\"tag\">Sale</span></div>\r\n"
        "<input type=\"hidden\" name=\"merchantname\" value=\"Acme Widgets\">"
        "<input type=\"hidden\" name=\"merchant\" value=\"1234\">"
        "<input type=\"hidden\" name=\"sku\" value=\"B1\"><input type=\"hidden\" name=\"price\" value=\"$12.5\">"
        "<input type=\"hidden\" name=\"description\" value=\"Blue mug\">"
        "<input type=\"submit\" name=\"additem\" value=\"Buy\"></form>");
  CliRun run = Quillcart({"button", "purchase", "--in", Path("designed.html"), "--price", "14", "--out",
                          Path("edited.html")});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string edited = Slurp(Path("edited.html"));
  EXPECT_NE(edited.find("<div class=\"card\"><img src=\"mug.jpg\" alt=\"Mug\">"), std::string::npos) << edited;
  PurchaseButton read(edited, "");
  EXPECT_EQ(read.price, 14);
  EXPECT_EQ(read.description, "Blue mug");
  EXPECT_EQ(read.caption, "Buy");
}

TEST_F(CliButtonTest, StoreButtonsTakeACaptionOrAPicture) {
  CliRun cart = Quillcart({"button", "view-cart", "--caption", "My cart"});
  ASSERT_EQ(cart.code, 0) << cart.err;
  // "openshopcart" is the input name the cart button must carry.
  EXPECT_NE(cart.out.find("openshopcart"), std::string::npos);
  EXPECT_NE(cart.out.find("My cart"), std::string::npos);
  CliRun orders = Quillcart({"button", "get-orders", "--image", "http://example.com/orders.gif"});
  ASSERT_EQ(orders.code, 0) << orders.err;
  // Giving a picture turns the submit input into an image input.
  EXPECT_NE(orders.out.find("type=\"image\""), std::string::npos) << orders.out;
}

// Without --caption a new form button shows the dialog's default caption,
// and its input carries one type only.
TEST_F(CliButtonTest, StoreButtonsWithoutACaptionTakeTheDefault) {
  // Each command paired with the input name its form posts and the caption the dialog shows by
  // default.
  struct Case {
    const char* command;
    std::string input_name;
    std::string caption;
  } cases[] = {
      {"view-cart", "openshopcart", "View Shopping Cart"},
      {"get-orders", "getorders", "Retrieve Orders"},
  };
  for (const Case& c : cases) {
    CliRun run = Quillcart({"button", c.command});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("<input type=\"submit\" name=\"" + c.input_name + "\" value=\"" + c.caption + "\">"),
              std::string::npos)
        << run.out;
    // The button's name must not also sit on a hidden input, so the form carries exactly one input
    // of that name.
    EXPECT_EQ(run.out.find("type=\"hidden\" name=\"" + c.input_name + "\""), std::string::npos) << run.out;
  }
}

// One refused command line: its arguments, the exit code expected and a piece of the error text.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  int code;
  const char* message;
};

TEST_F(CliButtonTest, RefusalsAndUsageErrorsSayWhy) {
  // "snow " is five characters, so the sixth is the first outside Windows-1252 and the message
  // points at it. In the long case each field stays within its own limit (799 for the SKU, as
  // tested below). Together, 799 + 799 + three options of 905 characters exceed 4095. A missing
  // input file exits 1, not kRefused.
  const std::vector<UsageCase> cases = {
      {"quote in a field", {"button", "purchase", "--sku", "B1", "--description", "12\" pizza", "--price", "1"},
       kRefused, "description: a double quote"},
      {"character outside the code page",
       {"button", "purchase", "--sku", "B1", "--description", "snow \xE2\x98\x83", "--price", "1"}, kRefused,
       "at character 6"},
      {"price that is not one", {"button", "purchase", "--sku", "B1", "--description", "x", "--price", "cheap"},
       kRefused, "price: \"cheap\" is not a price"},
      {"too long for a page editor",
       {"button", "purchase", "--sku", std::string(799, 's'), "--description", std::string(799, 'd'), "--price", "1",
        "--option", "Size:" + std::string(900, 'a'), "--option", "Size:" + std::string(900, 'b'), "--option",
        "Size:" + std::string(900, 'c')},
       kRefused, "takes at most 4095"},
      {"unknown flag", {"button", "purchase", "--skus", "B1"}, kRefused, "did you mean --sku?"},
      {"unknown command", {"buton", "purchase"}, kRefused, "did you mean button?"},
      {"caption and image", {"button", "view-cart", "--caption", "a", "--image", "http://x/y.gif"}, kRefused,
       "not both"},
      {"missing input file", {"button", "purchase", "--in", "/nonexistent/b.html"}, 1, "cannot read"},
  };
  for (const UsageCase& c : cases) {
    // The loop body is the same for every case, so the trace adds the case name to any failure.
    SCOPED_TRACE(c.name);
    CliRun run = Quillcart(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A refusal prints nothing on standard output, only the reason on standard error.
    EXPECT_EQ(run.out, "");
  }
}

// A value that would make a wrong button, or one whose amount the service
// refuses, is refused naming the flag and what it takes; no file appears.
TEST_F(CliButtonTest, ValuesOutsideTheirRangeAreRefusedAndNothingIsWritten) {
  // Extra flags appended to a valid base button, and the text the refusal must contain.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--price", "-5"}, "--price: The Product Price must be a number from 0 to 99999999.99"},
      {{"--price", "92233720368547758.07"}, "--price: The Product Price must be a number from 0 to 99999999.99"},
      {{"--weight", "99999999999999999999"}, "--weight: The Weight must be a number from 0 to 9999999"},
      {{"--quantity-lock", "99999999999999999999"}, "--quantity-lock: The Fixed Quantity must be a number from 0.001"},
      {{"--message", "Note", "--message-cols", "99999999999999999999"},
       "--message-cols: \"99999999999999999999\" must be a whole number from 0 to 99"},
      {{"--message", "Note", "--message-rows", "100"}, "--message-rows: \"100\" must be a whole number from 0 to 99"},
      {{"--option", "Size:Large:1e309"}, "--option: \"Size:Large:1e309\": the adjustment must be a number from"},
      {{"--option", "Size:Small:-3"}, "--option: The option Small takes the price below 0"},
      {{"--break", "5:-1"}, "--break: The discount price -1 must be a number from 0 to 99999999.99"},
      {{"--break", "0:1"}, "--break: \"0:1\": the quantity must be a whole number from 1 to 9999999"},
      {{"--sku", "MF\t100"}, "--sku: The Product Identifier cannot hold a control character"},
      {{"--description", "Morning\nFog"}, "--description: The Line Description cannot hold a control character"},
      {{"--sku", std::string(800, 's')}, "--sku: takes at most 799 characters"},
      {{"--continue", "http://shop.example/" + std::string(40, 'c')}, "--continue: takes at most 50 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The base command is valid on its own, so each refusal comes from the appended flags alone.
    std::vector<std::string> args = {"button", "purchase", "--sku", "B1", "--description", "Mug", "--price", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--out", Path("refused.html")});
    CliRun run = Quillcart(args);
    EXPECT_EQ(run.code, kRefused);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The refused run must leave no output file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("refused.html")));
  }
  // The edges of each range are taken.
  CliRun edges = Quillcart({"button", "purchase", "--sku", "B1", "--description", "Mug", "--price", "99999999.99",
                            "--weight", "9999999", "--quantity-lock", "100000", "--break", "100000:0", "--option",
                            "Size:Small:-99999999.99", "--message", "Note", "--message-cols", "99"});
  // With price 99999999.99, the adjustment -99999999.99 brings the price to exactly 0, which the
  // option check still allows. 99 is the widest message allowed. All of these must be accepted.
  EXPECT_EQ(edges.code, 0) << edges.err;
}

TEST_F(CliButtonTest, WithoutAnAccountNoButtonIsWritten) {
  // Emptying CurrentSerial leaves the store without an account, so the button command stops with
  // exit 1 and says why.
  WriteProductValue("CurrentSerial", "");
  CliRun run = Quillcart({"button", "purchase", "--sku", "B1", "--description", "x", "--price", "1"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("no merchant account"), std::string::npos);
}

TEST_F(CliButtonTest, CatalogueReportsABrokenRowAndWritesTheRest) {
  Write("cat.csv",
        "sku,description,price,option,option2,break\n"
        "A1,Mug,3,Size:S,Size:L:1,10:2.5\n"
        "A2,\"Bad \"\"quote\"\"\",4,,,\n"
        "A3,\"Cup, large\",5,,,\n");
  // Once the CSV quoting is undone, row A2's description holds a double quote. That row is refused
  // while A1 and A3 are still written, and the whole run exits kRefused.
  CliRun run = Quillcart({"catalogue", Path("cat.csv"), "--out", Path("products")});
  EXPECT_EQ(run.code, kRefused);
  EXPECT_NE(run.err.find("cat.csv:3: refused: description"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 buttons written, 1 rows refused"), std::string::npos) << run.err;
  PurchaseButton a1(Slurp(Path("products/A1.html")), "");
  EXPECT_EQ(a1.option_count, 2);
  EXPECT_EQ(a1.quantity_discounts, "10-2.5;");
  PurchaseButton a3(Slurp(Path("products/A3.html")), "");
  // The comma inside the quoted field stays part of the description.
  EXPECT_EQ(a3.description, "Cup, large");
  EXPECT_FALSE(std::filesystem::exists(Path("products/A2.html")));

  // The marker comment shows where the catalogue's forms go in the page.
  Write("page.html", "<body>\r\n<!-- quillcart:catalogue -->\r\n</body>\r\n");
  Write("good.csv", "sku,description,price\nB1,Mug,3\nB2,Cup,4\n");
  ASSERT_EQ(Quillcart({"catalogue", Path("good.csv"), "--page", Path("page.html")}).code, 0);
  // Running the same catalogue a second time must replace the first run's forms. Two products give
  // two forms, not four.
  ASSERT_EQ(Quillcart({"catalogue", Path("good.csv"), "--page", Path("page.html")}).code, 0);
  const std::string page = Slurp(Path("page.html"));
  std::size_t forms = 0;
  // Counts each "<form" by searching on from one past the last hit.
  for (std::size_t at = page.find("<form"); at != std::string::npos; at = page.find("<form", at + 1)) ++forms;
  EXPECT_EQ(forms, 2u) << "a second run replaces the first";
}

TEST_F(CliButtonTest, ConvertRewrapsThePageForTheOtherEditor) {
  Write("fp.html", "<body><form method=\"POST\" action=\"http://cart.quillcart.example/o/order.dll\">"
                   "<input type=\"hidden\" name=\"merchant\" value=\"1234\">"
                   "<input type=\"submit\" name=\"additem\" value=\"Buy\"></form></body>");
  // convert rewrites the page in place, and the result must contain "<zovpur>".
  CliRun run = Quillcart({"convert", Path("fp.html"), "--to", "dw"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(Slurp(Path("fp.html")).find("<zovpur>"), std::string::npos);
  // An unknown editor name is refused.
  EXPECT_EQ(Quillcart({"convert", Path("fp.html"), "--to", "xx"}).code, kRefused);
}

TEST_F(CliButtonTest, AuditNamesEachCaseAndItsJsonParses) {
  std::filesystem::create_directories(Path("site/sub"));
  // A button made by the tool itself serves as the page with no findings.
  const std::string good = Quillcart({"button", "purchase", "--sku", "G1", "--description", "Good", "--price", "1"}).out;
  Write("site/index.html", "<html>" + good + "</html>");
  // One page carries all three findings at once: the legacy endpoint, merchant 9999 instead of the
  // account's 1234, and no description input.
  Write("site/sub/old.htm",
        "<form action=\"http://cgi.quillcart-legacy.example/scripts/zoviis.dll\">"
        "<input type=hidden name=merchant value=9999><input type=hidden name=sku value=X>"
        "<input type=submit name=additem></form>");
  // A .txt file holding a form is not counted as a page; the summary below expects two pages.
  Write("site/notes.txt", "<form><input name=additem></form>");
  CliRun table = Quillcart({"audit", Path("site")});
  ASSERT_EQ(table.code, 0) << table.err;
  EXPECT_NE(table.out.find("legacy endpoint; another merchant (9999); malformed: no description field"),
            std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("2 pages, 2 store buttons, 1 with findings"), std::string::npos) << table.out;

  CliRun json = Quillcart({"audit", Path("site"), "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  Write("audit.json", json.out);
  // Python's json module parses the output, and the button lists of all pages must sum to the two
  // store buttons. std::system returns 0 only if that script exits cleanly.
  const std::string check = "/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
                            "assert sum(len(p[\"buttons\"]) for p in d[\"pages\"]) == 2' " +
                            Path("audit.json");
  EXPECT_EQ(std::system(check.c_str()), 0) << json.out;
}

TEST_F(CliButtonTest, OrdersGivesTheOrderListAddress) {
  CliRun run = Quillcart({"orders"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The whole output is the one address line, built from the account and the endpoints written in
  // SetUp.
  EXPECT_EQ(run.out, "https://cart.quillcart.example/g/getorders.dll?m=MTIzNA--&p=&f=getorders&\n");
}

TEST_F(CliButtonTest, HelpVersionAndCompletionSucceed) {
  CliRun version = Quillcart({"--version"});
  EXPECT_EQ(version.code, 0);
  // rfind at position 0 checks only that the output starts with "quillcart ".
  EXPECT_EQ(version.out.rfind("quillcart ", 0), 0u);
  CliRun help = Quillcart({"help", "button", "purchase"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--option"), std::string::npos);
  // Both ways of asking for help on the same command must print identical text.
  EXPECT_EQ(help.out, Quillcart({"button", "purchase", "--help"}).out) << "help names the whole command";
  CliRun completion = Quillcart({"completion", "bash"});
  EXPECT_EQ(completion.code, 0);
  EXPECT_NE(completion.out.find("complete -o default"), std::string::npos);
  const std::string script = Path("completion.bash");
  Write("completion.bash", completion.out);
  // bash -n parses the script without running it.
  EXPECT_EQ(std::system(("bash -n " + script).c_str()), 0) << "the script parses";
}

}  // namespace
}  // namespace quillcart
