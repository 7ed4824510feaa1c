// The download and upload of the checkout page: the bodies on the wire,
// round trips through the sandbox, refusals, the empty account and pages
// too long for the caller's buffer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "checkout/checkout_transfer.h"
#include "services/http_client.h"
#include "services/library_state.h"
#include "services/store.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/sandbox_process.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using testing::PromptKind;
using testing::RawHttpServer;
using testing::SandboxProcess;

// Each character of kPassword is one the form encoding must escape: & becomes %26, = becomes %3d,
// the space becomes + and + becomes %2b, as the body test below expects.
constexpr const char* kPassword = "p&ss=1 +";
// The caller's buffer size in bytes; one byte is kept for the terminating NUL, so the longest page
// that fits is 499999, the figure the size tests look for in the error text.
constexpr std::size_t kCapacity = 500000;

// Every byte but NUL, with the characters the form encoding gives meaning.
std::string HostilePage() {
  // The markers of the form encoding come first, so a transfer that decoded them too often or too
  // seldom would not give back the same page.
  std::string page = "<html>\r\n<p>a&b=c+d %41 100%</p>\r\n";
  // Starts at 1 because a NUL would cut the page short for callers that read it as a C string; the
  // loop adds the 255 other byte values, including those above 127.
  for (int byte = 1; byte < 256; ++byte) page += static_cast<char>(byte);
  return page + "\n</html>\r\n";
}

TEST(CheckoutBodies, AreBuiltExactlyWithEncodedValues) {
  // The merchant is encoded as well ("12 34" becomes 12+34), and the escapes use lower-case hex
  // digits.
  EXPECT_EQ(CheckoutDownloadBody("12 34", kPassword), "merchant=12+34&password=p%26ss%3d1+%2b&zovaction=getckform");
  // CR LF becomes %0d%0a and the single byte 0xe9 becomes %e9, so bytes are escaped one by one and
  // not re-encoded as text.
  EXPECT_EQ(CheckoutUploadBody("1234", "pw", "a&b=c+d\r\n\xe9"),
            "merchant=1234&password=pw&zovaction=Accept+New+Checkout+HTML&checkouthtml=a%26b%3dc%2bd%0d%0a%e9");
}

// Matching is case-sensitive and the login marker needs its trailing period: the bare "Incorrect
// Login" and the lower-case forms are not refusals, while the exact phrases inside any larger page
// are, and an empty answer is not a refusal.
TEST(CheckoutBodies, RefusalMarkersAreFoundAnywhereWithTheirLetterCase) {
  struct Case {
    const char* answer;
    bool refused;
  } cases[] = {
      {"<html>Please Enter your Serial Number: <input></html>", true},
      {"<p>my own page says Incorrect Login. here</p>", true},
      {"Incorrect Login", false},
      {"incorrect login.", false},
      {"please enter your serial number:", false},
      {"Your checkout form has been stored.", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckoutAnswerRefused(c.answer), c.refused) << c.answer;
}

// A store with a merchant account whose administration endpoint is routed
// to a local server, a scripted prompter and the test's own working folder.
class CheckoutTransferTest : public testing::StoreTest {
 protected:
  // The admin URL's host is routed to a local server by SetConnectRoute, so only its path,
  // /a/admin.dll, is checked in the request line.
  void SetUp() override {
    UseAccount("1234");
    WriteProductValue("nAdminURL", "http://cart.quillcart.example/a/admin.dll");
  }
  // The window owners and the admin password live in library state beyond this fixture, so each is
  // reset for the next test to start without them.
  void TearDown() override {
    SetDialogParentWindow(nullptr);
    SetMessageOwnerWindow(nullptr);
    AdminPassword().clear();
  }

  // The sandbox accepts merchant 1234 with kPassword; extra arguments such as --fault follow. An
  // ASSERT in this void helper only returns from the helper, not from the test.
  void StartSandbox(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"--merchant", "1234", "--password", kPassword};
    arguments.insert(arguments.end(), more.begin(), more.end());
    sandbox_ = std::make_unique<SandboxProcess>(arguments);
    ASSERT_GT(sandbox_->port(), 0) << "the sandbox did not start";
    ASSERT_TRUE(SetConnectRoute(sandbox_->Route()));
  }

  // Maps port 80 of the endpoint host to the given loopback port, so posts reach the raw server
  // instead of the network.
  void RouteTo(int port) { ASSERT_TRUE(SetConnectRoute(":80:127.0.0.1:" + std::to_string(port))); }

  // Each confirms the password prompt, then expects the message box that
  // holds `message` (none when it is null).
  bool Upload(const std::string& page, const char* message, const std::string& password = kPassword) {
    // The password answered here is the one put in the body, so passing a wrong one is how a test
    // provokes a refusal.
    prompts_.ExpectPassword(true, password);
    if (message) prompts_.ExpectMessage(message);
    return UploadCheckoutPage("1234", page);
  }

  std::string Download(const char* message, const std::string& password = kPassword) {
    prompts_.ExpectPassword(true, password);
    if (message) prompts_.ExpectMessage(message);
    return DownloadCheckoutPage("1234", kCapacity);
  }

  // Calls back() on the shown list, so use it only after at least one prompt was shown.
  const testing::ShownPrompt& LastShown() const { return prompts_.shown().back(); }

  // The working folder also holds the log file the unreachable-service test reads.
  testing::HttpWorkFolder work_{"quillcart-checkout"};
  testing::ScriptedPrompter prompts_;
  std::unique_ptr<SandboxProcess> sandbox_;
};

// One server answer, "stored", serves both transfers; it holds no refusal marker, so the download
// hands it back as the page.
TEST_F(CheckoutTransferTest, PostsTheExactBodiesToTheAdministrationEndpoint) {
  RawHttpServer server(RawHttpServer::Response("200 OK", "stored"));
  RouteTo(server.port());
  // The password "p w" checks that the space is sent as + in both bodies.
  EXPECT_TRUE(Upload("a&b", kUploadedText, "p w"));
  EXPECT_EQ(Download(nullptr, "p w"), "stored");
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_THAT(requests[0], ::testing::StartsWith("POST /a/admin.dll HTTP/1.0\r\n"));
  EXPECT_THAT(requests[0],
              EndsWith("\r\n\r\nmerchant=1234&password=p+w&zovaction=Accept+New+Checkout+HTML&checkouthtml=a%26b"));
  EXPECT_THAT(requests[1], EndsWith("\r\n\r\nmerchant=1234&password=p+w&zovaction=getckform"));
  // At least one busy indication per transfer, and none left open afterwards.
  EXPECT_GE(prompts_.busy_count(), 2);
  EXPECT_FALSE(prompts_.busy());
}

TEST_F(CheckoutTransferTest, CancelledPasswordPostsNothingAndShowsNothing) {
  RawHttpServer server(RawHttpServer::Response("200 OK", "stored"));
  RouteTo(server.port());
  // One scripted cancellation per call: the download gives an empty string, the upload false, and
  // no error box follows.
  prompts_.ExpectPassword(false).ExpectPassword(false);
  EXPECT_EQ(DownloadCheckoutPage("1234", kCapacity), "");
  EXPECT_FALSE(UploadCheckoutPage("1234", "<html></html>"));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(prompts_.shown().size(), 2u);  // the two password prompts
}

// A full round trip through the sandbox: upload, then download of the same bytes.
TEST_F(CheckoutTransferTest, PageWithEveryByteComesBackIdentical) {
  StartSandbox();
  const std::string page = HostilePage();
  ASSERT_TRUE(Upload(page, kUploadedText));
  EXPECT_EQ(LastShown().caption, "Checkout Form");
  EXPECT_EQ(LastShown().icon, PromptIcon::kNone);
  EXPECT_EQ(Download(nullptr), page);
  EXPECT_EQ(prompts_.shown().size(), 3u);  // two password prompts and the upload's box
}

// The int is only an address used as a window identity; the sandbox account starts with no stored
// page.
TEST_F(CheckoutTransferTest, EmptyAccountShowsTheNoFormWarningOwnedByTheDialogParent) {
  StartSandbox();
  int parent = 0;
  SetDialogParentWindow(&parent);
  EXPECT_EQ(Download("No Checkout Form has been created"), "");
  EXPECT_EQ(LastShown().caption, "Warning");
  EXPECT_EQ(LastShown().text, kNoCheckoutFormText);
  EXPECT_EQ(LastShown().icon, PromptIcon::kWarning);
  EXPECT_EQ(LastShown().owner, &parent);
}

// The upload's error box is expected with no owner even though a message owner was set.
TEST_F(CheckoutTransferTest, WrongPasswordIsRefusedBothWays) {
  StartSandbox();
  int owner = 0;
  SetMessageOwnerWindow(&owner);
  EXPECT_FALSE(Upload("<html></html>", kUploadErrorText, "wrong"));
  EXPECT_EQ(LastShown().caption, "Error");
  EXPECT_EQ(LastShown().icon, PromptIcon::kError);
  EXPECT_EQ(LastShown().owner, nullptr);
  EXPECT_EQ(Download(kRetrieveErrorText, "wrong"), "");
  EXPECT_EQ(LastShown().caption, "Error");
  EXPECT_EQ(LastShown().icon, PromptIcon::kError);
}

// The upload succeeds, but the downloaded page contains "Incorrect Login." and is therefore
// treated as a refusal: empty result and the retrieve error.
TEST_F(CheckoutTransferTest, StoredPageHoldingTheLoginMarkerIsTakenAsRefusal) {
  StartSandbox();
  ASSERT_TRUE(Upload("<html><p>Tip: the service says Incorrect Login. when the password is wrong</p></html>",
                     kUploadedText));
  EXPECT_EQ(Download(kRetrieveErrorText), "");
}

TEST_F(CheckoutTransferTest, ErrorPageOfTheServiceIsNeitherKeptNorReportedAsStored) {
  // Each status gets its own server and route, because the server lives only for one loop pass.
  for (const char* status : {"404 Not Found", "500 Internal Server Error", "400 Bad Request"}) {
    RawHttpServer server(RawHttpServer::Response(status, "<html><h1>Not here</h1></html>"));
    RouteTo(server.port());
    // Takes the first three characters of the status, so "404 Not Found" gives "HTTP status 404.".
    const std::string named = "HTTP status " + std::string(status, 3) + ".";
    EXPECT_EQ(Download(kRetrieveErrorText), "") << status;
    EXPECT_THAT(LastShown().text, HasSubstr(named));
    EXPECT_FALSE(Upload("<html></html>", kUploadErrorText)) << status;
    EXPECT_THAT(LastShown().text, HasSubstr(named));
  }
}

TEST_F(CheckoutTransferTest, UnreachableServiceGivesTheErrorBoxes) {
  // The port of a server that has already closed, so the connection is expected to fail; the log
  // must then show a retry.
  int closed_port;
  {
    RawHttpServer server("");
    closed_port = server.port();
  }
  RouteTo(closed_port);
  EXPECT_EQ(Download(kRetrieveErrorText), "");
  EXPECT_FALSE(Upload("<html></html>", kUploadErrorText));
  EXPECT_THAT(work_.Read(kLogFileName), HasSubstr("HttpPost Retry"));
}

struct SizeCase {
  const char* name;
  std::size_t answer_bytes;
  bool fits;
};

// Runs the sandbox download with answers of chosen sizes against kCapacity.
class CheckoutDownloadSize : public CheckoutTransferTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CheckoutDownloadSize, PageMustFitTheCallersBufferWithItsNul) {
  // Asks the sandbox for an answer of answer_bytes bytes.
  StartSandbox({"--fault", "large:" + std::to_string(GetParam().answer_bytes)});
  // The error box names the 499999-byte limit and, below, the answer's own size.
  const std::string page = Download(GetParam().fits ? nullptr : "accepts at most 499999");
  if (GetParam().fits) {
    EXPECT_EQ(page.size(), GetParam().answer_bytes);
  } else {
    EXPECT_EQ(page, "");
    EXPECT_EQ(LastShown().caption, "Error");
    EXPECT_THAT(LastShown().text, HasSubstr(std::to_string(GetParam().answer_bytes)));
  }
}

// 499999 bytes fit with the NUL; 500000 leaves no room for it; 1500000 is far over. Each name
// becomes the test name.
INSTANTIATE_TEST_SUITE_P(Sizes, CheckoutDownloadSize,
                         ::testing::Values(SizeCase{"JustFits", kCapacity - 1, true},
                                           SizeCase{"OneByteTooLong", kCapacity, false},
                                           SizeCase{"FarTooLong", 3 * kCapacity, false}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart
