// The sandbox program as a server: strict HTTP, limits, stopping, and
// orders that survive; and a whole purchase through its shop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <sstream>
#include <vector>

#include "checkout/checkout_page.h"
#include "quillcart_test_paths.h"
#include "sandbox/shop/endpoints.h"
#include "sandbox/shop/shop_db.h"
#include "sandbox/shop/state.h"
#include "services/account.h"
#include "services/encodings.h"
#include "services/endpoints.h"
#include "services/http_client.h"
#include "storefront/purchase_button.h"
#include "storefront/store_button.h"
#include "tests/storefront/button_fixture.h"
#include "tests/support/form_submit.h"
#include "tests/support/http_connection.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/protected_purchase.h"
#include "tests/support/sandbox_process.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::Exchange;
using testing::HttpAnswer;
using testing::HttpConnection;
using testing::PostRequest;
using testing::SandboxProcess;

using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "pw";

// The sandbox binary under the build folder.
std::string Program() { return std::string(QUILLCART_BINARY_DIR) + "/bin/quillcart-sandbox"; }

// Runs the program to its end (at most five seconds); its exit status and
// what it wrote.
int RunToEnd(const std::string& arguments, std::string& output) {
  // Runs under timeout, which kills the program with SIGKILL after five seconds. stderr is merged
  // into the output, which is appended to what `output` already holds.
  FILE* pipe = ::popen(("timeout -s KILL 5 " + Program() + " " + arguments + " 2>&1").c_str(), "r");
  // If popen fails, the result is -1 and `output` is left as it was.
  if (!pipe) return -1;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A status that is not a normal exit becomes 128.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Reads the VmRSS line of /proc/<pid>/status. atol skips the spaces and stops at " kB". Returns -1
// when there is no such line, for example when the process is gone.
long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind from position 0 tests whether the line starts with "VmRSS:".
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// `version` lets a test send HTTP/1.0. The Host header is always 127.0.0.1.
std::string Get(const std::string& target, const std::string& version = "HTTP/1.1") {
  return "GET " + target + " " + version + "\r\nHost: 127.0.0.1\r\n\r\n";
}

class SandboxServerTest : public ::testing::Test {
 protected:
  // `launcher` is passed on with the arguments; the test with prlimit uses it to run the program
  // under a file size limit. A port of 0 means the program did not start.
  void Start(std::vector<std::string> more = {}, std::vector<std::string> launcher = {}) {
    std::vector<std::string> arguments = {"--merchant", "1234", "--password", kPassword, "--state", StatePath()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    sandbox_ = std::make_unique<SandboxProcess>(arguments, launcher);
    ASSERT_GT(sandbox_->port(), 0) << "the sandbox did not start";
  }
  std::string StatePath() const { return (work_.path() / "state.txt").string(); }
  int port() const { return sandbox_->port(); }

  // Sends the account's credentials, then `body`, to the admin path over a raw exchange.
  HttpAnswer Admin(const std::string& body) {
    return Exchange(port(), PostRequest(sandbox::kAdminPath, "merchant=1234&password=" + std::string(kPassword) + "&" + body));
  }

  testing::HttpWorkFolder work_{"quillcart-sandbox-server"};
  std::unique_ptr<SandboxProcess> sandbox_;
};

// A second program asked for the same port must exit with a nonzero status and say "port in use".
TEST_F(SandboxServerTest, SecondSandboxOnATakenPortFails) {
  Start();
  std::string output;
  EXPECT_NE(RunToEnd("--port " + std::to_string(port()) + " --merchant 1 --password p", output), 0);
  EXPECT_THAT(output, HasSubstr("port in use"));
}

// Each malformed or unsupported request gets its status. Every answer, error or not, names a
// charset and carries an HTML page.
TEST_F(SandboxServerTest, SpeaksStrictHttp) {
  Start();
  struct Case {
    const char* request;
    int status;
  } cases[] = {
      {"POST /o/order.dll HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n", 400},
      {"POST /o/order.dll HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n", 400},
      {"POST /o/order.dll HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
      {"POST /o/order.dll HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 411},
      {"GET / HTTP/1.1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"GET / HTTP/1.0\r\n\r\n", 200},
      {"PUT / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
      {"DELETE /a/admin.dll HTTP/1.1\r\nHost: x\r\n\r\n", 405},
      {"GET / HTTP/2.0\r\nHost: x\r\n\r\n", 505},
      {"GARBAGE\r\n\r\n", 400},
      {"GET nowhere HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n", 404},
      {"GET /o/order.dll?merchant=%zz%&zovaction=viewshopcart HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"GET /o/order.dll?merchant=1234&zovaction=viewshopcart HTTP/1.1\r\nHost: x\r\nCookie: \x01\x02;;==\r\n\r\n", 200},
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = Exchange(port(), c.request);
    EXPECT_EQ(answer.status, c.status) << c.request;
    EXPECT_THAT(answer.Header("Content-Type"), HasSubstr("charset=")) << c.request;
    EXPECT_THAT(answer.body, HasSubstr("<!DOCTYPE html>")) << c.request;
  }
  // A refused method is answered with an Allow header listing GET, HEAD and POST.
  EXPECT_EQ(Exchange(port(), "PUT / HTTP/1.1\r\nHost: x\r\n\r\n").Header("Allow"), "GET, HEAD, POST");
  // A refused login on a GET shows the login page, as on a POST.
  const HttpAnswer login = Exchange(port(), Get("/a/admin.dll?m=" + UrlEncode(Encode64("1234")) + "&p=&f=&"));
  // A refused login is a 200 page with the serial prompt, not an error status.
  EXPECT_EQ(login.status, 200);
  EXPECT_THAT(login.body, HasSubstr(sandbox::kSerialPromptMarker));
  // After the bad requests, a well-formed admin request still succeeds.
  EXPECT_EQ(Admin("zovaction=getsecurity&").status, 200);
}

// Ten requests on one connection must finish within 300 ms. A 40 ms delay on each would take 400
// ms.
TEST_F(SandboxServerTest, KeptAliveRequestsAreNotDelayed) {
  Start();
  HttpConnection connection(port());
  const auto start = Clock::now();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(connection.Send(PostRequest(sandbox::kOrderPath, "merchant=1234&openshopcart=View")));
    ASSERT_EQ(connection.Receive().status, 200) << i;
  }
  // A delayed acknowledgement costs some 40 ms a request.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
}

// A whole order through the shop, on one connection with its cookie.
class Shopper {
 public:
  // One connection for the whole order. The cookie starts empty and is sent with every post.
  explicit Shopper(int port) : connection_(port) {}
  HttpAnswer Post(const std::string& path, const std::string& body) {
    connection_.Send(PostRequest(path, body, cookie_));
    HttpAnswer answer = connection_.Receive();
    const std::string set = answer.Header("Set-Cookie");
    // Keeps only the name=value before the first ';'. A value without ';' is kept whole, and an
    // answer without Set-Cookie leaves the old cookie in place.
    if (!set.empty()) cookie_ = set.substr(0, set.find(';'));
    return answer;
  }

 private:
  HttpConnection connection_;
  std::string cookie_;
};

// With empty `fields` the result ends in "&".
std::string Upload(const std::string& action, const std::string& fields) { return "zovaction=" + action + "&" + fields; }

// A whole purchase with what the library writes: two buttons from the
// purchase button writer, the generated checkout page, and a shopper who
// submits them as a browser does.
class WholePurchaseTest : public SandboxServerTest {
 protected:
  // The current account is set before the program starts. A failed ASSERT here skips the test
  // body.
  void SetUp() override {
    ASSERT_EQ(SetCurrentAccount("1234", "Acme"), 0);
    WriteEndpointDefaults();
  }

  // Built from the running program's port, so it only holds after Start.
  std::string OrderUrl() const { return "http://127.0.0.1:" + std::to_string(port()) + sandbox::kOrderPath; }

  // Posts what the browser would send for `form` to the path it names.
  HttpAnswer Send(Shopper& shopper, const testing::FormSubmission& form) {
    // The form must name the sandbox's order URL. The fields are then posted to the order path
    // either way.
    EXPECT_EQ(form.action, OrderUrl());
    return shopper.Post(sandbox::kOrderPath, testing::FormBody(form.fields));
  }

  testing::TempStore store_;
  testing::ScriptedPrompter prompts_;
};

// Starts with key K1 and points the order endpoint at this sandbox before any button is written.
TEST_F(WholePurchaseTest, WholePurchase) {
  Start({"--key", "K1"});
  WriteProductValue(kOrderEndpointName, OrderUrl());

  // The tea button is an image button with a quantity box and a price of 3.
  PurchaseButton tea;
  tea.caption = "tea.gif";
  tea.image_button = true;
  tea.sku = "T2";
  tea.description = "Tea";
  tea.price = 3;
  tea.quantity_box = true;
  const std::string tea_html = testing::WriteNewPurchaseButton(tea);
  // The mug's button is written with protection on.
  testing::StoreProtection("K1");
  // With protection on, the mug's button carries a zovkey field and hides its description.
  const std::string mug_html = testing::WriteNewPurchaseButton(testing::BlueMug());
  ASSERT_THAT(mug_html, HasSubstr("name=\"zovkey\""));
  ASSERT_THAT(mug_html, Not(HasSubstr("Blue mug")));

  // The generated checkout page is uploaded. The shipping upload sets handling 2.00 and a by-total
  // chart of 5 from 0 and 7.5 from 20.
  const std::string checkout_page = CheckoutPage(CheckoutOptions(), "dw", CurrentCheckoutAccount(), "");
  ASSERT_THAT(Admin(Upload("Accept+New+Checkout+HTML", "checkouthtml=" + UrlEncode(checkout_page))).body,
              HasSubstr(sandbox::kChangedMarker));
  ASSERT_THAT(Admin(Upload("uploadshipping", "discount=&handling=" + UrlEncode("~base=2.00~caption=Handling:~type=0") +
                                                 "&insurance=&minimum=&shipping=" +
                                                 UrlEncode("~type=3~comparison=bytotal~chart=;0-5;20-7.5;\n")))
                  .body,
              Not(HasSubstr(sandbox::kNotChangedMarker)));

  Shopper shopper(port());
  // The mug is added first, then tea with quantity 2.
  EXPECT_EQ(Send(shopper, testing::SubmitForm(mug_html, "additem")).status, 200);
  HttpAnswer cart = Send(shopper, testing::SubmitForm(tea_html, "additem", {{"zov_quantity_input", "2"}}));
  EXPECT_THAT(cart.body, HasSubstr("<td>T2</td><td>Tea</td>"));
  // 12.50 for one mug + 2 × 3.00 for tea = 18.50.
  EXPECT_THAT(cart.body, HasSubstr("$18.50"));
  // The shopper changes the mug's quantity on the cart page and updates.
  cart = shopper.Post(sandbox::kOrderPath, testing::FormBody(testing::SubmitForm(cart.body, "", {{"qty0", "2"}}).fields));
  // 2 x 12.50 + 2 x 3.00 = 31.00; the chart charges 7.50 from 20; handling 2.00.
  EXPECT_THAT(cart.body, HasSubstr("$31.00"));
  // 31.00 goods + 7.50 shipping (the total is past 20) + 2.00 handling = 40.50.
  EXPECT_THAT(cart.body, HasSubstr("$40.50"));

  // "Check Out" is a button of the cart's own form.
  const HttpAnswer page =
      shopper.Post(sandbox::kOrderPath, testing::FormBody(testing::SubmitForm(cart.body, "zovcheckout").fields));
  // Submitting the cart's Check Out button leads to the checkout page.
  ASSERT_EQ(page.status, 200);
  EXPECT_THAT(page.body, HasSubstr("<td width=\"20%\">Shipping:</td>"));
  // The checkout page repeats the shipping charge and the same total.
  EXPECT_THAT(page.body, HasSubstr("$7.50 &nbsp; Order total: $40.50"));

  // Names ending in * are the required fields. billname* is left empty first, so the refusal can
  // be checked.
  testing::FormFields typed = {
      {"billname*", ""},           {"billcompany*", "Lee Teas"}, {"billadd1*", "1 Main St"}, {"billcity*", "Dayton"},
      {"billstate*", "Ohio"},      {"billzip*", "45402"},        {"billphone1*", "555-0100"}, {"billemail*", "ann@example.com"},
      {"shipname*", "Ann Lee"},    {"shipcompany*", "Lee Teas"}, {"shipadd1*", "1 Main St"}, {"shipcity*", "Dayton"},
      {"shipstate*", "Ohio"},      {"shipzip*", "45402"},        {"shipphone1*", "555-0100"}, {"cardtype*", "Visa"},
      {"cardnumber*", "4111 1111 1111 1111"}, {"cardexpire*", "12/29"}, {"comments", "Gift & wrap"}};
  HttpAnswer refused = Send(shopper, testing::SubmitForm(page.body, "checkout", typed));
  // A missing required field is refused with 422 and named in the page.
  EXPECT_EQ(refused.status, 422);
  EXPECT_THAT(refused.body, HasSubstr("Please fill in: Name (Bill To)."));
  // The first entry is billname*. Filling it lets the same form go through.
  typed.front().second = "Ann Lee";
  const HttpAnswer placed = Send(shopper, testing::SubmitForm(page.body, "checkout", typed));
  // The filled-in form is accepted with 200 and an "Order received" page.
  EXPECT_EQ(placed.status, 200);
  EXPECT_THAT(placed.body, HasSubstr("Order received"));

  // The merchant's get-orders button asks for the password, then lists the order.
  WriteProductValue(kRetrieveEndpointName, "http://127.0.0.1:" + std::to_string(port()) + sandbox::kRetrievePath);
  // The get-orders button is written after its endpoint points at the sandbox. Its action must be
  // that URL.
  const testing::FormSubmission get_orders = testing::SubmitForm(
      testing::WriteNewStoreButton<GetOrderButton>(WriteGetOrderButton, "Retrieve Orders", false), "getorders");
  EXPECT_EQ(get_orders.action, "http://127.0.0.1:" + std::to_string(port()) + sandbox::kRetrievePath);
  // The button's own fields carry no password, so the answer is the login page.
  const HttpAnswer login = Exchange(port(), PostRequest(sandbox::kRetrievePath, testing::FormBody(get_orders.fields)));
  ASSERT_THAT(login.body, HasSubstr(sandbox::kSerialPromptMarker));
  // The login page's form is resubmitted with merchant and password filled in.
  const HttpAnswer orders = Exchange(
      port(), PostRequest(sandbox::kRetrievePath,
                          testing::FormBody(
                              testing::SubmitForm(login.body, "", {{"merchant", "1234"}, {"password", kPassword}})
                                  .fields)));
  // The order shows each field as typed, the card number masked to its last four digits, &
  // escaped, each item with quantity and line total, and the total.
  for (const char* row : {"<td>billname*</td><td>Ann Lee</td>", "<td>billstate*</td><td>Ohio</td>",
                          "<td>cardtype*</td><td>Visa</td>", "<td>cardnumber*</td><td>************1111</td>",
                          "<td>comments</td><td>Gift &amp; wrap</td>",
                          "<td>item1</td><td>2 x B1 Blue mug @ $12.50 = $25.00</td>",
                          "<td>item2</td><td>2 x T2 Tea @ $3.00 = $6.00</td>", "<td>total</td><td>$40.50</td>"}) {
    EXPECT_THAT(orders.body, HasSubstr(row));
  }
  // Placing the order empties the cart.
  EXPECT_THAT(shopper.Post(sandbox::kOrderPath, "merchant=1234&openshopcart=View").body, HasSubstr("Your cart is empty."));
}

// Places one order as a new shopper, billed to `name`; the sandbox's status
// answer.
int PlaceOrder(int port, const std::string& sku, const std::string& name) {
  // A new Shopper means a fresh connection and cookie. %24 and %2a encode $ and *. Returns the
  // status of the checkout post only.
  Shopper shopper(port);
  shopper.Post(sandbox::kOrderPath, "merchant=1234&additem=Buy&sku=" + sku + "&price=%241");
  return shopper.Post(sandbox::kOrderPath, "merchant=1234&billname%2a=" + name + "&checkout=Submit").status;
}

// Order n uses sku S<n> and billing name N<n>.
int PlaceOrder(int port, int n) { return PlaceOrder(port, "S" + std::to_string(n), "N" + std::to_string(n)); }

// Twenty-five acknowledged orders must all be in the state after a SIGKILL and a restart on the
// same state file.
TEST_F(SandboxServerTest, AcknowledgedOrdersOutliveAKill) {
  Start();
  ASSERT_EQ(Admin(Upload("Accept+New+Checkout+HTML", "checkouthtml=x")).status, 200);
  constexpr int kOrders = 25;
  for (int i = 0; i < kOrders; ++i) ASSERT_EQ(PlaceOrder(port(), i), 200) << i;
  // True when the process ended within 2000 ms.
  ASSERT_TRUE(sandbox_->Signal(SIGKILL, 2000));
  Start();
  const std::string held = Exchange(port(), Get("/sandbox/state")).body;
  sandbox::State state;
  std::string error;
  ASSERT_TRUE(sandbox::ParseState(held, state, error)) << error;
  const auto& orders = state.merchants.at("1234").orders;
  ASSERT_EQ(orders.size(), static_cast<std::size_t>(kOrders));
  // The state page shows the items, not the shopper's name.
  EXPECT_EQ(sandbox::FieldValue(orders.back().fields, "item1"), "1 x S" + std::to_string(kOrders - 1) + "  @ $1.00 = $1.00");
  EXPECT_EQ(sandbox::FieldValue(state.merchants.at("1234").orders.front().fields, "item1"), "1 x S0  @ $1.00 = $1.00");
}

// Shoppers post orders side by side while the sandbox is killed at a random
// moment, a few times over: after each restart every order it acknowledged
// is there, once.
TEST_F(SandboxServerTest, AcknowledgedOrdersOutliveAKillAtAnyMoment) {
  // Four rounds, each with four shoppers ordering side by side until a SIGKILL.
  Start();
  ASSERT_EQ(Admin(Upload("Accept+New+Checkout+HTML", "checkouthtml=x")).status, 200);
  // Uses gtest's seed, so a failing kill time can be replayed with the same --gtest_random_seed.
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  std::mutex mutex;
  // Guarded by `mutex`, and kept across rounds, so every restart checks all orders acknowledged so
  // far.
  std::vector<std::string> acknowledged;
  constexpr int kRounds = 4, kShoppers = 4;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> shoppers;
    for (int s = 0; s < kShoppers; ++s) {
      // Each shopper copies the port at creation, since a restart changes it. The name
      // R<round>S<s>N<n> is unique and serves as both sku and billing name.
      shoppers.emplace_back([&, s, port = port()] {
        for (int n = 0; !stop; ++n) {
          const std::string name = "R" + std::to_string(round) + "S" + std::to_string(s) + "N" + std::to_string(n);
          // Any status other than 200, as when the kill lands, ends this shopper. Only a 200
          // counts as acknowledged.
          if (PlaceOrder(port, name, name) != 200) break;
          std::lock_guard<std::mutex> lock(mutex);
          acknowledged.push_back(name);
        }
      });
    }
    // Kills after 50 to 600 ms, drawn from the seeded generator.
    const int after_ms = std::uniform_int_distribution<int>(50, 600)(random);
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    EXPECT_TRUE(sandbox_->Signal(SIGKILL, 2000));
    // Stop is set after the kill. Each shopper ends at its next check or failed order.
    stop = true;
    for (std::thread& shopper : shoppers) shopper.join();

    Start();
    sandbox::State state;
    std::string error;
    ASSERT_TRUE(sandbox::ParseState(Exchange(port(), Get("/sandbox/state")).body, state, error)) << error;
    // A multiset, so an order stored twice counts 2.
    std::multiset<std::string> kept;
    for (const sandbox::Order& order : state.merchants["1234"].orders) {
      // "1 x NAME  @ $1.00 = $1.00": the item, as the state page shows it.
      const std::string item = sandbox::FieldValue(order.fields, "item1");
      // Cuts the name from offset 4 to the next space. For example, "1 x R0S1N3  @ ..." gives
      // "R0S1N3".
      kept.insert(item.substr(4, item.find(' ', 4) - 4));
    }
    for (const std::string& name : acknowledged) {
      // Exactly once: a lost order and a duplicated one both fail.
      EXPECT_EQ(kept.count(name), 1u) << name << " was acknowledged; killed after " << after_ms << " ms";
    }
  }
  // More orders than rounds shows the shoppers did order before the kills.
  EXPECT_GT(acknowledged.size(), static_cast<std::size_t>(kRounds)) << "the shoppers hardly ordered";
}

// A second program on the same state exits with 2, naming the path and the first program's pid.
// The first keeps serving.
TEST_F(SandboxServerTest, ASecondSandboxOnTheSameStateIsRefused) {
  Start();
  std::string output;
  EXPECT_EQ(RunToEnd("--port 0 --merchant 1234 --password pw --state " + StatePath(), output), 2);
  EXPECT_THAT(output, HasSubstr(StatePath() + " is in use by another sandbox (process " +
                                std::to_string(sandbox_->pid()) + ")"));
  // The first goes on serving.
  EXPECT_EQ(Admin(Upload("Accept+New+Checkout+HTML", "checkouthtml=x")).status, 200);
}

TEST_F(SandboxServerTest, TextStateOfAnEarlierSandboxIsConvertedAndKept) {
  // A state in the older text format: a percent-encoded checkout page and one checkout order.
  const std::string text = "# quillcart-sandbox state\nm/1234/checkouthtml=old%20page\n"
                           "m/1234/order/0/kind=checkout\nm/1234/order/0/zovkey=absent\n"
                           "m/1234/order/0/field/billname%2A=Ann\n";
  std::ofstream(StatePath(), std::ios::binary) << text;
  Start();
  EXPECT_THAT(Admin(Upload("getckform", "")).body, HasSubstr("old page"));
  ASSERT_EQ(PlaceOrder(port(), 1), 200);
  // The admin login page counts the converted order plus the new one, giving 2.
  const std::string orders = Admin("zovaction=login").body;
  EXPECT_THAT(orders, HasSubstr("Orders: 2"));
  // The text file is kept unchanged at the state path plus kConvertedSuffix.
  std::ifstream kept(StatePath() + sandbox::kConvertedSuffix, std::ios::binary);
  std::stringstream read;
  read << kept.rdbuf();
  EXPECT_EQ(read.str(), text) << "the text stays beside the database";
}

TEST_F(SandboxServerTest, RefusesToStartOnAStatePathItCannotUse) {
  std::filesystem::create_directories(work_.path() / "folder");
  // The order index -1 on the first line makes the file unreadable.
  std::ofstream(work_.path() / "bad.txt") << "m/1234/order/-1/kind=purchase\n";
  std::ofstream(work_.path() / "accounts.txt") << "1234:pw\n";
  struct Case {
    std::string arguments;
    const char* says;
  } cases[] = {
      {"--state " + (work_.path() / "folder").string(), "is a folder"},
      {"--state /dev/null", "not a regular file"},
      {"--state " + (work_.path() / "missing" / "state.txt").string(), "cannot write"},
      {"--state " + (work_.path() / "bad.txt").string(), "state line 1 is not understood"},
      {"--accounts " + (work_.path() / "folder").string(), "is a folder"},
  };
  // Each unusable state or accounts path makes the program exit with 2 and say why.
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunToEnd("--port 0 --merchant 1234 --password pw " + c.arguments, output), 2) << c.arguments;
    EXPECT_THAT(output, HasSubstr(c.says)) << c.arguments;
  }
}

TEST_F(SandboxServerTest, FailedSavesAreNeverAcknowledged) {
  // Beyond 256 KB every write to the state's files fails.
  Start({}, {"/usr/bin/prlimit", "--fsize=262144", "--"});
  // The 300000-byte page cannot be saved. It must be answered with 500 and the not-changed marker,
  // and a small page then saves.
  HttpAnswer answer = Admin(Upload("Accept+New+Checkout+HTML", "checkouthtml=" + std::string(300000, 'x')));
  EXPECT_EQ(answer.status, 500);
  EXPECT_THAT(answer.body, HasSubstr(sandbox::kNotChangedMarker));
  ASSERT_EQ(Admin(Upload("Accept+New+Checkout+HTML", "checkouthtml=small")).status, 200);

  Shopper shopper(port());
  shopper.Post(sandbox::kOrderPath, "merchant=1234&additem=Buy&sku=S&price=%241");
  // An order with a 300000-byte note fails to save. It must be refused with 500, keep the cart,
  // and leave no trace in the state.
  answer = shopper.Post(sandbox::kOrderPath, "merchant=1234&note=" + std::string(300000, 'y') + "&checkout=Submit");
  EXPECT_EQ(answer.status, 500);
  EXPECT_THAT(answer.body, HasSubstr("Order not received"));
  EXPECT_THAT(shopper.Post(sandbox::kOrderPath, "merchant=1234&openshopcart=View").body, HasSubstr("S")) << "the cart stays";
  EXPECT_THAT(Exchange(port(), Get("/sandbox/state")).body, Not(HasSubstr("yyyy")));
}

TEST_F(SandboxServerTest, TermStopsItRightAfterStart) {
  // Ten starts, each stopped at once: SIGTERM on even rounds and SIGINT on odd ones.
  for (int i = 0; i < 10; ++i) {
    Start();
    EXPECT_TRUE(sandbox_->Signal(i % 2 ? SIGINT : SIGTERM, 2000)) << i;
  }
}

// A client mid-head and one hanging admin request must not hold SIGTERM past 2500 ms.
TEST_F(SandboxServerTest, TermStopsItWithSlowAndHangingClientsConnected) {
  Start({"--allow-faults"});
  HttpConnection slow(port());
  ASSERT_TRUE(slow.Send("GET / HTTP/1.1\r\nHo"));
  // The hang fault makes the next admin request hang.
  ASSERT_EQ(Exchange(port(), PostRequest("/sandbox/fault", "mode=hang")).status, 200);
  HttpConnection hanging(port());
  ASSERT_TRUE(hanging.Send(PostRequest(sandbox::kAdminPath, "merchant=1234")));
  // Gives the hanging request time to reach the sandbox before the signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = Clock::now();
  EXPECT_TRUE(sandbox_->Signal(SIGTERM, 3000));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
}

// Resident memory is measured before the flood, to check it grows by less than 20 MiB.
TEST_F(SandboxServerTest, HeaderFloodIsRefusedWithBoundedMemory) {
  Start();
  const long before = ResidentKilobytes(sandbox_->pid());
  HttpConnection flood(port());
  flood.Send("GET / HTTP/1.1\r\nHost: x\r\n");
  const std::string lines(64 * 1024, 'a');
  std::string chunk;
  // Each line is 1000 bytes of a plus name and CRLF, so a chunk of 64 lines is about 64 KB.
  for (int i = 0; i < 64; ++i) chunk += "X-" + std::to_string(i) + ": " + lines.substr(0, 1000) + "\r\n";
  // Up to 64 MB, unless the server refuses first.
  for (int i = 0; i < 1000 && flood.Send(chunk); ++i) {
  }
  EXPECT_EQ(flood.Receive(2000).status, 431);
  std::string many = "GET / HTTP/1.1\r\nHost: x\r\n";
  // 150 short header lines are refused by count, as the flood was by size.
  for (int i = 0; i < 150; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
  EXPECT_EQ(Exchange(port(), many + "\r\n").status, 431);
  // A plain GET afterwards shows the sandbox goes on serving.
  EXPECT_EQ(Exchange(port(), Get("/")).status, 200);
  EXPECT_LT(ResidentKilobytes(sandbox_->pid()) - before, 20 * 1024);
}

TEST_F(SandboxServerTest, SlowClientsDoNotBlockOthers) {
  Start();
  std::vector<std::unique_ptr<HttpConnection>> slow;
  // Eight posts announce 100 body bytes but send only five. A ninth client's GET must still be
  // answered within a second.
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<HttpConnection>(port()));
    ASSERT_TRUE(slow.back()->Send("POST /o/order.dll HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nmerch"));
  }
  const auto start = Clock::now();
  EXPECT_EQ(Exchange(port(), Get("/"), 1000).status, 200);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

// The front page names the three endpoints and the merchant. The password must not appear followed
// by "<".
TEST_F(SandboxServerTest, FrontPageAndHelpNameTheEndpoints) {
  Start();
  const HttpAnswer front = Exchange(port(), Get("/"));
  for (const char* path : {sandbox::kOrderPath, sandbox::kRetrievePath, sandbox::kAdminPath}) {
    EXPECT_THAT(front.body, HasSubstr(path));
  }
  EXPECT_THAT(front.body, HasSubstr("Merchant 1234"));
  EXPECT_THAT(front.body, Not(HasSubstr(kPassword + std::string("<"))));
  std::string help;
  // --help exits with 0 and lists the endpoints and the state path.
  EXPECT_EQ(RunToEnd("--help", help), 0);
  for (const char* path : {sandbox::kOrderPath, sandbox::kRetrievePath, sandbox::kAdminPath, "/sandbox/state"}) {
    EXPECT_THAT(help, HasSubstr(path));
  }
}

}  // namespace
}  // namespace quillcart
