// The client against the sandbox program, both as the product runs them.

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/encodings.h"
#include "services/http_client.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/protected_purchase.h"
#include "tests/support/sandbox_process.h"
#include "sandbox/shop/developer_endpoints.h"
#include "sandbox/shop/endpoints.h"
#include "sandbox/shop/state.h"
#include "sandbox/shop/shop_db.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::SandboxProcess;

// The & and = force URL encoding wherever the password is posted. Tests check that neither its
// plain nor its encoded form reaches the log.
constexpr const char* kPassword = "Se&cret=1";
constexpr const char* kAdminUrl = "http://cart.quillcart.example/a/admin.dll";

// Gives "merchant=1234&password=<encoded>&". The trailing & lets a "zovaction=..." part be
// appended directly.
std::string Credentials(const std::string& password = kPassword) {
  return "merchant=" + UrlEncode("1234") + "&password=" + UrlEncode(password) + "&";
}

// Reads the whole file as bytes. A missing or empty file yields an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One sandbox per test, in a fresh working folder (for "oxm.log" and the
// state file), with the client's port-80 traffic routed to it.
class SandboxProcessTest : public ::testing::Test {
 protected:
  // Ends the sandbox process after each test.
  void TearDown() override { sandbox_.reset(); }

  // Account 1234 with the test password and a state file in the work folder, then any extra
  // arguments. A port of 0 means the program did not start. The route sends the client's traffic
  // to this sandbox.
  void Start(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"--merchant", "1234", "--password", kPassword,
                                          "--state", (work_.path() / "state.txt").string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    sandbox_ = std::make_unique<SandboxProcess>(arguments);
    ASSERT_GT(sandbox_->port(), 0) << "the sandbox did not start";
    ASSERT_TRUE(SetConnectRoute(sandbox_->Route()));
  }

  // A failed post is recorded as a test failure, and whatever answer text there is still comes
  // back.
  std::string Admin(const std::string& body) {
    std::string answer;
    EXPECT_TRUE(HttpPost(kAdminUrl, body, answer, 5, 1)) << body;
    return answer;
  }

  // Sends through HttpPost with an empty body to the given path on the routed host.
  std::string Get(const std::string& path) {
    std::string answer;
    EXPECT_TRUE(HttpPost("http://cart.quillcart.example" + path, "", answer, 5, 1)) << path;
    return answer;
  }

  // The fault switch, as a test posts it.
  std::string SetFault(const std::string& mode) {
    std::string answer;
    EXPECT_TRUE(HttpPost("http://cart.quillcart.example/sandbox/fault", "mode=" + mode, answer, 5, 1)) << mode;
    return answer;
  }

  // The client writes its log file in the working folder, so Log reads it there.
  std::string Log() const { return ReadFile(work_.path() / kLogFileName); }

  testing::HttpWorkFolder work_{"quillcart-sandbox"};
  std::unique_ptr<SandboxProcess> sandbox_;
};

TEST_F(SandboxProcessTest, EveryAdministrationActionIsKept) {
  Start();
  // The chart has a CRLF between lines. Later the stored field is compared with it byte for byte,
  // so line ends must survive storage.
  const std::string shipping = "~type=0~chart=Ground\r\nAir\r\n";
  std::string answer = Admin(Credentials() + "zovaction=uploadshipping&discount=&handling=" +
                             UrlEncode("~base=2.00~caption=Handling Charge:") +
                             "&insurance=&minimum=&shipping=" + UrlEncode(shipping));
  EXPECT_THAT(answer, Not(HasSubstr(sandbox::kNotChangedMarker)));

  // Builds 28 comma-separated values, all -1 except the tenth (index 9), which is 255.
  std::string colors = "-1";
  for (int i = 1; i < 28; ++i) colors += i == 9 ? ",255" : ",-1";
  answer = Admin(Credentials() + "zovaction=uploadcolors&colors=" + UrlEncode(colors));
  EXPECT_THAT(answer, HasSubstr(sandbox::kChangedMarker));

  // Before any security upload, getsecurity already reports registered=yes.
  EXPECT_THAT(Admin(Credentials() + "zovaction=getsecurity&"), HasSubstr("registered=yes\n"));
  answer = Admin(Credentials() + "zovaction=uploadsecurity&security=encrypt&encryptkey=" + UrlEncode("My Key&1") +
                 "&urlpath=" + UrlEncode("http://shop.example/") + "&");
  EXPECT_THAT(answer, HasSubstr(sandbox::kChangedMarker));
  // After the upload, the key comes back as given, its & unescaped, on a line of its own.
  EXPECT_EQ(Admin(Credentials() + "zovaction=getsecurity&"),
            "registered=yes\nlevel=encrypt\nkey=My Key&1\nurlpath=http://shop.example/\n");

  // The page carries CRLFs, &, =, + and two bytes above 0x7F, so getckform must return it byte for
  // byte.
  const std::string page = "<html>\r\n<body>a&b=c+d \xE9\xFC</body>\r\n</html>\r\n";
  answer = Admin(Credentials() + "zovaction=Accept+New+Checkout+HTML&checkouthtml=" + UrlEncode(page));
  EXPECT_THAT(answer, Not(HasSubstr(sandbox::kIncorrectLoginMarker)));
  EXPECT_EQ(Admin(Credentials() + "zovaction=getckform"), page);

  // What the sandbox holds, over HTTP (the key masked) and in its file, is the same.
  const std::string held = Get("/sandbox/state");
  sandbox::State state;
  std::string error;
  ASSERT_TRUE(sandbox::ReadStateFile((work_.path() / "state.txt").string(), state, error)) << error;
  EXPECT_EQ(sandbox::SerializeState(sandbox::MaskedState(state)), held);
  EXPECT_THAT(held, Not(HasSubstr("My+Key")));
  const sandbox::MerchantState& merchant = state.merchants.at("1234");
  EXPECT_EQ(sandbox::FieldValue(merchant.shipping, "shipping"), shipping);
  EXPECT_EQ(merchant.colors, colors);
  EXPECT_EQ(merchant.key, "My Key&1");
  EXPECT_EQ(merchant.checkout_html, page);
  // The log must not contain the password, since no call failed.
  EXPECT_THAT(Log(), Not(HasSubstr("Se&cret"))) << "nothing failed, so nothing is logged";
}

// The restart reuses the same state path, so the uploaded page must come back from the file.
TEST_F(SandboxProcessTest, UploadsOutliveARestart) {
  Start();
  const std::string page = "<html>kept</html>";
  Admin(Credentials() + "zovaction=Accept+New+Checkout+HTML&checkouthtml=" + UrlEncode(page));
  EXPECT_TRUE(sandbox_->Stop());
  Start();
  EXPECT_EQ(Admin(Credentials() + "zovaction=getckform"), page);
}

// Each of six actions with a wrong password must show the refusal and serial prompt markers and
// report nothing changed, without giving out security data.
TEST_F(SandboxProcessTest, WrongPasswordIsRefusedForEveryAction) {
  Start();
  for (const char* action : {"uploadshipping&discount=&handling=&insurance=&minimum=&shipping=%7etype%3d0",
                             "uploadcolors&colors=-1", "getsecurity&", "uploadsecurity&security=default&encryptkey=&urlpath=&",
                             "getckform", "Accept+New+Checkout+HTML&checkouthtml=x"}) {
    const std::string answer = Admin(Credentials("wrong") + "zovaction=" + action);
    EXPECT_THAT(answer, HasSubstr(sandbox::kIncorrectLoginMarker)) << action;
    EXPECT_THAT(answer, HasSubstr(sandbox::kSerialPromptMarker)) << action;
    EXPECT_THAT(answer, HasSubstr(sandbox::kNotChangedMarker)) << action;
    EXPECT_THAT(answer, Not(HasSubstr("registered"))) << action;
  }
  // The state holds only its header line, so no refused action stored anything.
  EXPECT_EQ(Get("/sandbox/state"), "# quillcart-sandbox state\n");
}

// --key signs protected fields. The cart must show the item with its description HTML-escaped and
// "$12.5" written as "$12.50".
TEST_F(SandboxProcessTest, ProtectedPurchaseReachesTheCartAndOrdersNeedThePassword) {
  Start({"--key", "PrivKey"});
  const std::string body = "merchant=1234&merchantname=Acme&additem=" + UrlEncode("Add to Cart") + "&" +
                           testing::FormBody(testing::ProtectFields(
                               "PrivKey", {{"sku", "B1"}, {"price", "$12.5"}, {"description", "Blue <mug>"}}));
  std::string answer;
  ASSERT_TRUE(HttpPost("http://cart.quillcart.example/o/order.dll", body, answer, 5, 1));
  EXPECT_THAT(answer, HasSubstr("<td>B1</td><td>Blue &lt;mug&gt;</td><td>$12.50</td>"));

  // The orders and the administration page ask for the password first.
  answer = Get("/g/getorders.dll?m=" + Encode64("1234") + "&p=&f=getorders&");
  // Without a password the orders page answers with the serial prompt.
  EXPECT_THAT(answer, HasSubstr(sandbox::kSerialPromptMarker));
  ASSERT_TRUE(HttpPost("http://cart.quillcart.example/g/getorders.dll",
                       "merchantname=Acme&merchant=1234&password=" + UrlEncode(kPassword) +
                           "&getorders=Retrieve+Orders&zovaction=getorders",
                       answer, 5, 1));
  // Adding to a cart places no order, so the list is empty.
  EXPECT_THAT(answer, HasSubstr("No orders.")) << "a cart is not an order";
  // The admin GET takes the merchant in base64 and the password URL-encoded. The page must show
  // the account and count but not the key.
  answer = Get("/a/admin.dll?m=" + Encode64("1234") + "&p=" + UrlEncode(kPassword) + "&f=&");
  EXPECT_THAT(answer, HasSubstr("Account 1234"));
  EXPECT_THAT(answer, HasSubstr("Orders: 0"));
  EXPECT_THAT(answer, Not(HasSubstr("PrivKey")));
}

// An HTTP 404 page is still an answer, so HttpPost succeeds and nothing is logged.
TEST_F(SandboxProcessTest, ErrorPageFaultIsASuccessfulCall) {
  Start({"--fault", "404"});
  std::string answer;
  EXPECT_TRUE(HttpPost(kAdminUrl, Credentials() + "zovaction=getckform", answer, 5, 3));
  EXPECT_THAT(answer, HasSubstr("404 Not Found"));
  EXPECT_EQ(Log(), "");
}

// With every request hanging and the arguments 1 and 2, the call fails. The log must hold three
// lines, one carrying the post body with the password replaced.
TEST_F(SandboxProcessTest, HangingServiceTimesOutEachAttempt) {
  Start({"--fault", "hang", "--allow-faults"});
  std::string answer;
  EXPECT_FALSE(HttpPost(kAdminUrl, Credentials() + "zovaction=getsecurity&", answer, 1, 2));
  const std::string log = Log();
  // Counts newline-terminated lines, so exactly three entries.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
  EXPECT_THAT(log, HasSubstr("\tError - HttpSendRequest (12002-a)\n"));
  // The password is logged as eight asterisks, and its encoded form is absent.
  EXPECT_THAT(log, HasSubstr("post=merchant=1234&password=********&zovaction=getsecurity&)\n"));
  EXPECT_THAT(log, Not(HasSubstr("Se%26cret")));
  // The control path stays open whatever the fault.
  EXPECT_EQ(SetFault("none"), "fault=none\n");
  EXPECT_THAT(Admin(Credentials() + "zovaction=getsecurity&"), HasSubstr("registered=yes"));
}

// Tries three faults in turn through the fault path, which needs --allow-faults: a closed
// connection, a delay and a large answer.
TEST_F(SandboxProcessTest, ClosedConnectionAndDelayAndLargeAnswer) {
  Start({"--allow-faults"});
  EXPECT_EQ(SetFault("close"), "fault=close\n");
  std::string answer;
  EXPECT_FALSE(HttpPost(kAdminUrl, Credentials() + "zovaction=getckform", answer, 5, 1));
  // The closed connection is logged with its own code, distinct from the hang's.
  EXPECT_THAT(Log(), HasSubstr("\tError - HttpSendRequest (12002-c)\n"));

  EXPECT_EQ(SetFault("delay:300"), "fault=delay:300\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(HttpPost(kAdminUrl, Credentials() + "zovaction=getsecurity&", answer, 5, 1));
  // The steady clock must show at least the 300 ms asked for.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_THAT(answer, HasSubstr("registered=yes"));

  EXPECT_EQ(SetFault("large:1048577"), "fault=large:1048577\n");
  EXPECT_TRUE(HttpPost(kAdminUrl, Credentials() + "zovaction=getckform", answer, 5, 1));
  // The answer must be exactly the requested size, one byte more than 1024 × 1024.
  EXPECT_EQ(answer.size(), 1048577u);

  // An unknown mode is refused with a message rather than echoed.
  EXPECT_THAT(SetFault("explode"), HasSubstr("unknown fault mode"));
}

// A raw request whose head announces `length` body bytes, of which only the
// first few are sent; returns what the server answers.
std::string AnnounceBody(int port, std::size_t length) {
  // Uses a plain socket because the client would send the whole announced body. Here the head plus
  // only "merchant=1234&" (14 bytes) goes out, and answers are read for up to five seconds.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return {};
  }
  const std::string head = "POST /a/admin.dll HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: " + std::to_string(length) + "\r\n\r\nmerchant=1234&";
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::string answer;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    // Polls in 50 ms slices so the deadline is rechecked.
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // The server closing (0) or an error ends the read.
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
    // Stop at the end of the answer: the server need not close first.
    const std::size_t head_end = answer.find("\r\n\r\n");
    const std::size_t length_at = answer.find("Content-Length: ");
    // Requires a complete head holding Content-Length, then stops once head plus body have
    // arrived. For example, a blank line ending at offset 96 and a length of 20 stop at 120 bytes.
    // stoul reads the digits after the 16 characters of "Content-Length: " and stops at the CR.
    if (head_end != std::string::npos && length_at != std::string::npos && length_at < head_end &&
        answer.size() >= head_end + 4 + std::stoul(answer.substr(length_at + 16))) {
      break;
    }
  }
  ::close(fd);
  return answer;
}

// A 50 MiB body is announced against a 1,000,000-byte limit. The 413 and its message must come
// from the head alone, with the body never sent.
TEST_F(SandboxProcessTest, ManyMegabyteBodyIsRefusedCleanly) {
  Start({"--max-body", "1000000"});
  const std::string answer = AnnounceBody(sandbox_->port(), 50u * 1024 * 1024);
  EXPECT_THAT(answer, HasSubstr(" 413 "));
  EXPECT_THAT(answer, HasSubstr("larger than 1000000 bytes"));

  // Sent in full through the client, too: refused, and the sandbox goes on.
  std::string big(3u * 1024 * 1024, 'a');
  std::string refused;
  // The sandbox may close while the 3 MiB are still being sent, so the call can fail. Only a call
  // that succeeds is checked for 413.
  if (HttpPost(kAdminUrl, Credentials() + "zovaction=getckform&pad=" + big, refused, 5, 1)) {
    EXPECT_THAT(refused, HasSubstr("413"));
  }
  // Either way, the sandbox must go on answering.
  EXPECT_THAT(Admin(Credentials() + "zovaction=getsecurity&"), HasSubstr("registered=yes"));
}

// Without --allow-faults, the fault path answers with a message naming the flag and sets nothing,
// so admin calls still work.
TEST_F(SandboxProcessTest, FaultSwitchNeedsTheFlag) {
  Start();
  std::string answer;
  EXPECT_TRUE(HttpPost("http://cart.quillcart.example/sandbox/fault?mode=hang", "mode=hang", answer, 5, 1));
  EXPECT_THAT(answer, HasSubstr("--allow-faults"));
  EXPECT_THAT(Admin(Credentials() + "zovaction=getsecurity&"), HasSubstr("registered=yes")) << "no fault was set";
}

// With no account, or with an unknown fault mode, the program does not start and reports port 0.
TEST_F(SandboxProcessTest, RefusesToStartWithoutAnAccount) {
  SandboxProcess bare({});
  EXPECT_EQ(bare.port(), 0);
  SandboxProcess bad_fault({"--merchant", "1", "--password", "p", "--fault", "explode"});
  EXPECT_EQ(bad_fault.port(), 0);
}

}  // namespace
}  // namespace quillcart
