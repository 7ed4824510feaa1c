/*
 * Pins down the HTTP client's free functions and HttpPost. The first group checks pure helpers:
 * URL splitting, form encoding, masking of secrets in bodies and URLs, log time stamps,
 * curl-to-WinInet error mapping and the connect-route syntax. The fixture tests then run HttpPost
 * against RawHttpServer instances on the loopback interface, reached through SetConnectRoute, with
 * the log clock fixed so each log line can be compared whole. SetConnectRoute and SetLogClock
 * change state that later calls share, so tests set a route before posting and the fixture clears
 * the clock after each test.
 */
#include "services/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/http_work_folder.h"
#include "tests/support/raw_http_server.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::RawHttpServer;
using Behaviour = RawHttpServer::Behaviour;

// ---- splitting, encoding, masking, time stamps ----

struct SplitCase {
  const char* name;
  const char* url;
  bool secure;
  // Port comes from the scheme alone, 80 or 443; a port written in the URL stays inside host, as
  // PortStaysInHost shows.
  int port;
  const char* host;
  const char* object_path;
};

class SplitUrlTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitUrlTest, Splits) {
  const SplitCase& c = GetParam();
  UrlParts parts = SplitUrl(c.url);
  EXPECT_EQ(parts.secure, c.secure);
  EXPECT_EQ(parts.port, c.port);
  EXPECT_EQ(parts.host, c.host);
  EXPECT_EQ(parts.object_path, c.object_path);
}

// The lambda at the end turns each case's name into the test name. With no scheme the URL counts
// as plain http. The scheme matches in any case while the host keeps its capitals, and a URL with
// no slash after the host has an empty object path.
INSTANTIATE_TEST_SUITE_P(
    Urls, SplitUrlTest,
    ::testing::Values(
        SplitCase{"PlainHttp", "http://cart.example/a/admin.dll", false, 80, "cart.example", "/a/admin.dll"},
        SplitCase{"Https", "https://cart.example/a/admin.dll", true, 443, "cart.example", "/a/admin.dll"},
        SplitCase{"HttpsInCapitals", "HTTPS://Cart.Example/a/admin.dll?x=1", true, 443, "Cart.Example",
                  "/a/admin.dll?x=1"},
        SplitCase{"NoSlashAfterHost", "http://cart.example", false, 80, "cart.example", ""},
        SplitCase{"PortStaysInHost", "http://127.0.0.1:8080/a/admin.dll", false, 80, "127.0.0.1:8080",
                  "/a/admin.dll"},
        SplitCase{"SecurePortStaysInHost", "https://cart.example:8443/x", true, 443, "cart.example:8443", "/x"},
        SplitCase{"NoScheme", "cart.example/o/order.dll", false, 80, "cart.example", "/o/order.dll"},
        SplitCase{"PathRightAfterScheme", "http:///a/admin.dll", false, 80, "/a/admin.dll", ""},
        SplitCase{"HttpsLaterInQueryMakesSecure", "http://cart.example/r?to=https://x", true, 443,
                  "cart.example", "/r?to=x"},
        SplitCase{"OnlyFirstSchemeRemoved", "http://http://cart.example/", false, 80, "http:", "//cart.example/"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
  const char* name;
  std::string text;
  std::string encoded;
};

class UrlEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(UrlEncodeTest, Encodes) { EXPECT_EQ(UrlEncode(GetParam().text), GetParam().encoded); }

// Letters, digits and *@._-$!'() pass through and a space becomes '+'. Every other byte, NUL and
// bytes above 0x7F included, becomes '%' plus two lowercase hex digits, so '~' and '+' are escaped
// as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, UrlEncodeTest,
    ::testing::Values(
        EncodeCase{"SpaceAndAmpersand", "a b&c", "a+b%26c"}, EncodeCase{"EqualsAndComma", "x=1,y", "x%3d1%2cy"},
        EncodeCase{"KeptAlphabet",
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz*@._-0123456789$!'()",
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz*@._-0123456789$!'()"},
        EncodeCase{"HighByte", "\xE9", "%e9"}, EncodeCase{"NulAndFF", std::string("\0\xFF", 2), "%00%ff"},
        EncodeCase{"TildeAndLineBreak", "~a=1\r\n", "%7ea%3d1%0d%0a"}, EncodeCase{"PlusAndSlash", "+/", "%2b%2f"},
        EncodeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct MaskCase {
  const char* name;
  const char* body;
  const char* masked;
};

class MaskSecretsTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskSecretsTest, Masks) { EXPECT_EQ(MaskSecrets(GetParam().body), GetParam().masked); }

// Values of password, encryptkey, cardnumber, ACCTNO* and AbaCode become eight stars whatever
// their length. Names match in any case and after %xx decoding (pass%77ord counts, pass+word does
// not), and must be the whole name (oldpassword is kept). Empty values stay empty, every repeat is
// masked, and a name that appears inside another field's value is left alone.
INSTANTIATE_TEST_SUITE_P(
    Bodies, MaskSecretsTest,
    ::testing::Values(
        MaskCase{"Middle", "merchant=1234&password=s%26cret&zovaction=getsecurity&",
                 "merchant=1234&password=********&zovaction=getsecurity&"},
        MaskCase{"Last", "merchant=1234&password=secret", "merchant=1234&password=********"},
        MaskCase{"First", "password=secret&a=1", "password=********&a=1"},
        MaskCase{"EmptyStaysEmpty", "merchant=1&password=&x=2", "merchant=1&password=&x=2"},
        MaskCase{"OtherNamesKept", "oldpassword=a&xpassword=b", "oldpassword=a&xpassword=b"},
        MaskCase{"NoFields", "", ""},
        MaskCase{"PrivateKey", "merchant=1&password=pw&zovaction=uploadsecurity&security=1&encryptkey=K%7e3y&urlpath=x&",
                 "merchant=1&password=********&zovaction=uploadsecurity&security=1&encryptkey=********&urlpath=x&"},
        MaskCase{"CardAndBankNumbers", "cardnumber=4111111111111111&ACCTNO*=123456789&AbaCode=021000021&BANKNAME=B",
                 "cardnumber=********&ACCTNO*=********&AbaCode=********&BANKNAME=B"},
        MaskCase{"NameInCapitals", "PASSWORD=pw&EncryptKey=k", "PASSWORD=********&EncryptKey=********"},
        MaskCase{"EscapedName", "pass%77ord=pw&encrypt%4bey=k&pass+word=x", "pass%77ord=********&encrypt%4bey=********&pass+word=x"},
        MaskCase{"EveryRepeat", "password=a&password=b", "password=********&password=********"},
        MaskCase{"KeyTextInAnotherValue", "checkouthtml=encryptkey%3dk&urlpath=password", "checkouthtml=encryptkey%3dk&urlpath=password"}),
    [](const auto& info) { return std::string(info.param.name); });

// tm_mon counts from zero and tm_wday from Sunday, so these fields give the weekday and month the
// expected stamps show; only hour and minute vary between calls.
std::tm LocalTime(int hour, int minute) {
  std::tm t{};
  t.tm_year = 107;
  t.tm_mon = 2;
  t.tm_mday = 6;
  t.tm_wday = 2;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = 7;
  return t;
}

TEST(MaskUrlSecretsTest, MasksTheQueryAndAPasswordBeforeTheHost) {
  // In a URL the query's p value and a password written as user:password@ before the host are
  // masked. A "password=" in the path, an empty p, an '@' inside the query and a host:port colon
  // are all left alone.
  EXPECT_EQ(MaskUrlSecrets("http://h/a.dll?m=MTIzNA--&p=secret&f=&"), "http://h/a.dll?m=MTIzNA--&p=********&f=&");
  EXPECT_EQ(MaskUrlSecrets("http://h/password=x/a.dll"), "http://h/password=x/a.dll");
  EXPECT_EQ(MaskUrlSecrets("http://h/a.dll?m=1&p=&f=getorders&"), "http://h/a.dll?m=1&p=&f=getorders&");
  EXPECT_EQ(MaskUrlSecrets("https://admin:s3cret@h/a.dll"), "https://admin:********@h/a.dll");
  EXPECT_EQ(MaskUrlSecrets("http://admin@h/a.dll?x=a:b@c"), "http://admin@h/a.dll?x=a:b@c");
  EXPECT_EQ(MaskUrlSecrets("http://h:8080/a.dll"), "http://h:8080/a.dll");
}

TEST(LogTimeStampTest, TwelveHourClockWithMarker) {
  // Hours map to a 12-hour clock: 0 becomes 12 AM, 12 stays 12 PM and 14 becomes 02 PM, always
  // with two digits. The stamp ends with a tab that separates it from the entry.
  EXPECT_EQ(LogTimeStamp(LocalTime(0, 30)), "Tue Mar 06 12:30:07 AM\t");
  EXPECT_EQ(LogTimeStamp(LocalTime(12, 30)), "Tue Mar 06 12:30:07 PM\t");
  EXPECT_EQ(LogTimeStamp(LocalTime(11, 59)), "Tue Mar 06 11:59:07 AM\t");
  EXPECT_EQ(LogTimeStamp(LocalTime(14, 15)), "Tue Mar 06 02:15:07 PM\t");
}

TEST(WinInetErrorTest, MapsCurlResults) {
  EXPECT_EQ(WinInetError(28), kInternetTimeout);          // CURLE_OPERATION_TIMEDOUT
  EXPECT_EQ(WinInetError(6), kInternetNameNotResolved);   // CURLE_COULDNT_RESOLVE_HOST
  EXPECT_EQ(WinInetError(7), kInternetCannotConnect);     // CURLE_COULDNT_CONNECT
  EXPECT_EQ(WinInetError(52), kHttpInvalidServerResponse);  // CURLE_GOT_NOTHING
  EXPECT_EQ(WinInetError(60), kInternetSecurityFailure);  // CURLE_PEER_FAILED_VERIFICATION
  // A curl code with no mapping of its own falls back to kInternetInternalError.
  EXPECT_EQ(WinInetError(9999), kInternetInternalError);
}

TEST(ConnectRouteTest, AcceptsOnlyLoopbackTargets) {
  EXPECT_TRUE(SetConnectRoute(":80:127.0.0.1:8080"));
  EXPECT_TRUE(SetConnectRoute("cart.example:443:localhost:8443"));
  EXPECT_TRUE(SetConnectRoute(":80:[::1]:8080"));
  EXPECT_FALSE(SetConnectRoute(":80:10.0.0.1:8080"));
  EXPECT_FALSE(SetConnectRoute(":80:127.0.0.1"));
  EXPECT_FALSE(SetConnectRoute("nonsense"));
  EXPECT_TRUE(SetConnectRoute(""));
}

// ---- against servers on 127.0.0.1 ----

// Runs in a fresh working folder (so "oxm.log" is this test's own) with the
// log clock fixed and no proxy from the environment.
class HttpPostTest : public ::testing::Test {
 protected:
  // Every entry written during the test gets the same stamp, so whole log lines can be compared.
  // TearDown passes an empty function so the next test does not inherit this clock.
  void SetUp() override { SetLogClock([] { return LocalTime(12, 30); }); }
  void TearDown() override { SetLogClock({}); }

  // Sends every connection to port 80 or 443 to `server`.
  void RouteTo(const RawHttpServer& server) {
    // Only port 80 is routed here; HttpsInCapitalsSpeaksTlsOnPort443 sets its own :443 route
    // instead.
    ASSERT_TRUE(SetConnectRoute(":80:127.0.0.1:" + std::to_string(server.port())));
  }

  std::string Log() const { return work_.Read(kLogFileName); }

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // Restarting the search one past each hit counts overlapping occurrences too; an empty text
    // gives zero.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  static constexpr const char* kAdminUrl = "http://cart.quillcart.example/a/admin.dll";

  testing::HttpWorkFolder work_{"quillcart-http"};
};

TEST_F(HttpPostTest, EmptyBodySendsGetWithTheFixedHeaders) {
  RawHttpServer server(RawHttpServer::Response("200 OK", "hello"));
  RouteTo(server);
  std::string answer = "old";
  // An empty body makes HttpPost send a GET. The arguments are a 5-second timeout and one attempt,
  // and the earlier "old" is replaced rather than appended to.
  ASSERT_TRUE(HttpPost(kAdminUrl, "", answer, 5, 1));
  EXPECT_EQ(answer, "hello");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /a/admin.dll HTTP/1.0");
  EXPECT_THAT(request, HasSubstr("\r\nHost: cart.quillcart.example\r\n"));
  EXPECT_THAT(request, HasSubstr("\r\nUser-Agent: ZOViis\r\n"));
  EXPECT_THAT(request, HasSubstr("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
  EXPECT_THAT(request, HasSubstr(std::string("\r\nAccept: ") + kAcceptedTypes + ", */*\r\n"));
  EXPECT_THAT(request, HasSubstr("\r\nCONNECTION:Keep-Alive\r\n"));
  EXPECT_THAT(request, HasSubstr("\r\nCache-Control: no-cache\r\n"));
  EXPECT_THAT(request, HasSubstr("\r\nPragma: no-cache\r\n"));
  // Accept appears once, so the client's own Accept header takes the place of any default one
  // instead of adding a second.
  EXPECT_EQ(Count(request, "\r\nAccept:"), 1);
  // A successful call writes nothing to the log.
  EXPECT_EQ(Log(), "");
}

TEST_F(HttpPostTest, BodySendsPostWithTheBodyAsGiven) {
  RawHttpServer server(RawHttpServer::Response("200 OK", "ok"));
  RouteTo(server);
  const std::string body = "merchant=1234&password=p%26w&zovaction=getckform";
  std::string answer;
  ASSERT_TRUE(HttpPost(kAdminUrl, body, answer, 5, 1));
  const std::string request = server.requests().at(0);
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST /a/admin.dll HTTP/1.0");
  // The body goes out verbatim, already form-encoded by the caller, and Content-Length is its byte
  // count.
  EXPECT_THAT(request, HasSubstr("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"));
  EXPECT_THAT(request, HasSubstr("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
  EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), body);
}

TEST_F(HttpPostTest, UrlWithoutSlashRequestsTheRoot) {
  RawHttpServer server(RawHttpServer::Response("200 OK", "root"));
  RouteTo(server);
  std::string answer;
  ASSERT_TRUE(HttpPost("http://cart.quillcart.example", "", answer, 5, 1));
  const std::string request = server.requests().at(0);
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET / HTTP/1.0");
}

TEST_F(HttpPostTest, QueryTravelsWithThePath) {
  RawHttpServer server(RawHttpServer::Response("200 OK", ""));
  RouteTo(server);
  std::string answer = "x";
  ASSERT_TRUE(HttpPost("http://cart.quillcart.example/a/admin.dll?m=MTIzNA--&p=&f=&", "", answer, 5, 1));
  EXPECT_EQ(answer, "");
  const std::string request = server.requests().at(0);
  // The query stays part of the request line, and an empty answer body still replaces "x".
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /a/admin.dll?m=MTIzNA--&p=&f=& HTTP/1.0");
}

TEST_F(HttpPostTest, ObjectPathIsSentAsGiven) {
  RawHttpServer server(RawHttpServer::Response("200 OK", ""));
  RouteTo(server);
  std::string answer;
  ASSERT_TRUE(HttpPost("http://cart.quillcart.example/a/../b/./c%2e%2E/admin.dll", "", answer, 5, 1));
  const std::string request = server.requests().at(0);
  // Dot segments and escaped dots are neither resolved nor decoded before sending.
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /a/../b/./c%2e%2E/admin.dll HTTP/1.0");
}

TEST_F(HttpPostTest, HttpsInCapitalsSpeaksTlsOnPort443) {
  // The server records whatever bytes arrive before it closes, which for https is the TLS
  // ClientHello; the record's second byte, 0x03, is its major version.
  RawHttpServer server("", {Behaviour::kCloseAtOnce});
  ASSERT_TRUE(SetConnectRoute(":443:127.0.0.1:" + std::to_string(server.port())));
  std::string answer;
  EXPECT_FALSE(HttpPost("HTTPS://cart.quillcart.example/a/admin.dll", "a=1", answer, 5, 1));
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string hello = server.requests()[0];
  ASSERT_GE(hello.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(hello[0]), 0x16) << "a TLS handshake record";
  EXPECT_EQ(hello[1], 0x03);
  // A hang-up during the TLS handshake logs the same 12002-c line as a plain connection that is
  // closed at once.
  EXPECT_EQ(Log(), "Tue Mar 06 12:30:07 PM\tError - HttpSendRequest (12002-c)\n");
}

TEST_F(HttpPostTest, ProxyComesFromTheEnvironment) {
  RawHttpServer proxy(RawHttpServer::Response("200 OK", "via proxy"));
  ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
  std::string answer;
  // The result is stored so the environment variable is removed right after the call, before
  // anything else is checked.
  const bool done = HttpPost(kAdminUrl, "a=1", answer, 5, 1);
  ::unsetenv("http_proxy");
  EXPECT_TRUE(done);
  EXPECT_EQ(answer, "via proxy");
  const std::string request = proxy.requests().at(0);
  // Through a proxy the request line carries the absolute URL instead of just the path.
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "POST http://cart.quillcart.example/a/admin.dll HTTP/1.0");
}

TEST_F(HttpPostTest, PortWrittenInTheUrlIsPartOfTheHostAndFails) {
  RawHttpServer server(RawHttpServer::Response("200 OK", "should not be reached"));
  std::string answer;
  EXPECT_FALSE(HttpPost("http://127.0.0.1:" + std::to_string(server.port()) + "/a/admin.dll",
                        "merchant=1", answer, 5, 2));
  EXPECT_EQ(answer, "");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(Count(Log(), "ERROR - InternetConnect (12007)\n"), 2);
  EXPECT_EQ(Count(Log(), "HttpPost Retry (url=http://127.0.0.1:"), 1);
}

TEST_F(HttpPostTest, RefusedConnectionLogsTheConnectError) {
  int closed_port = 0;
  {
    // Creating and then destroying a server gives a port that is closed by the time of the post,
    // so the connect is refused.
    RawHttpServer gone(RawHttpServer::Response("200 OK", ""));
    closed_port = gone.port();
  }
  ASSERT_TRUE(SetConnectRoute(":80:127.0.0.1:" + std::to_string(closed_port)));
  std::string answer;
  EXPECT_FALSE(HttpPost(kAdminUrl, "a=1", answer, 5, 1));
  EXPECT_EQ(Log(), "Tue Mar 06 12:30:07 PM\tERROR - InternetConnect (12029)\n");
}

TEST_F(HttpPostTest, ErrorPageIsASuccessfulCall) {
  const std::string page = "<html><body>404 Not Found</body></html>";
  RawHttpServer server(RawHttpServer::Response("404 Not Found", page));
  RouteTo(server);
  std::string answer;
  // A 404 still counts as a successful call. Its page becomes the answer, no second attempt is
  // made although 3 are allowed, and nothing is logged.
  EXPECT_TRUE(HttpPost(kAdminUrl, "a=1", answer, 5, 3));
  EXPECT_EQ(answer, page);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(Log(), "");
}

TEST_F(HttpPostTest, ServerThatNeverAnswersCostsThreeTimedOutAttempts) {
  RawHttpServer server("", {Behaviour::kNeverAnswer});
  RouteTo(server);
  const std::string body = "merchant=1234&password=Sesame%26Open&zovaction=getsecurity&";
  std::string answer;
  const auto start = std::chrono::steady_clock::now();
  // With a 1-second timeout and 3 attempts, each attempt reaches the server and is recorded before
  // it times out.
  EXPECT_FALSE(HttpPost(kAdminUrl, body, answer, 1, 3));
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(answer, "");
  EXPECT_EQ(server.requests().size(), 3u);
  const std::string log = Log();
  // Three attempts give three error lines but only two retry lines, one before each repeated
  // attempt, each showing the body with its password masked.
  EXPECT_EQ(Count(log, "Tue Mar 06 12:30:07 PM\tError - HttpSendRequest (12002-a)\n"), 3);
  EXPECT_EQ(Count(log,
                  "\tHttpPost Retry (url=http://cart.quillcart.example/a/admin.dll, "
                  "post=merchant=1234&password=********&zovaction=getsecurity&)\n"),
            2);
  // No part of the password value, raw or percent-encoded, may reach the log.
  EXPECT_THAT(log, Not(HasSubstr("Sesame")));
  // Each attempt waits out its limit; curl's timers may fire a hair early.
  EXPECT_GE(spent, std::chrono::milliseconds(2900));
  EXPECT_LT(spent, std::chrono::seconds(20));
}

TEST_F(HttpPostTest, ClosedConnectionIsASendFailure) {
  RawHttpServer server("", {Behaviour::kCloseAtOnce});
  RouteTo(server);
  std::string answer;
  EXPECT_FALSE(HttpPost(kAdminUrl, "a=1", answer, 5, 1));
  EXPECT_EQ(Log(), "Tue Mar 06 12:30:07 PM\tError - HttpSendRequest (12002-c)\n");
}

TEST_F(HttpPostTest, RetryLineFollowsASuccessfulSecondAttempt) {
  // The behaviours apply to successive connections: the first is closed at once and the second is
  // answered.
  RawHttpServer server(RawHttpServer::Response("200 OK", "second"),
                       {Behaviour::kCloseAtOnce, Behaviour::kAnswer});
  RouteTo(server);
  std::string answer;
  EXPECT_TRUE(HttpPost(kAdminUrl, "password=pw", answer, 5, 3));
  EXPECT_EQ(answer, "second");
  // The error line comes first and the retry line after it, although the retry then succeeds.
  EXPECT_EQ(Log(),
            "Tue Mar 06 12:30:07 PM\tError - HttpSendRequest (12002-c)\n"
            "Tue Mar 06 12:30:07 PM\tHttpPost Retry (url=http://cart.quillcart.example/a/admin.dll, "
            "post=password=********)\n");
}

TEST_F(HttpPostTest, AnswerOfExactlyOneStretchIsReadWhole) {
  std::string body(kAnswerChunkBytes, 'x');
  // Letters placed every 997 bytes make any shifted or repeated part of the answer show up as a
  // mismatch.
  for (std::size_t i = 0; i < body.size(); i += 997) body[i] = static_cast<char>('a' + i % 26);
  RawHttpServer server(RawHttpServer::Response("200 OK", body));
  RouteTo(server);
  std::string answer;
  ASSERT_TRUE(HttpPost(kAdminUrl, "a=1", answer, 5, 1));
  // An answer exactly kAnswerChunkBytes long arrives whole, with nothing lost at the stretch
  // boundary.
  EXPECT_EQ(answer.size(), kAnswerChunkBytes);
  EXPECT_TRUE(answer == body);
}

TEST_F(HttpPostTest, EachStretchEndsAtItsFirstNul) {
  std::string body(kAnswerChunkBytes + 5, 'y');
  // The first stretch has a NUL at index 3, so only "abc" of it is kept. The five bytes beyond the
  // first stretch form a second stretch, kept whole, which gives "abctail!".
  body.replace(0, 10, std::string("abc\0defghi", 10));
  body.replace(kAnswerChunkBytes, 5, "tail!");
  RawHttpServer server(RawHttpServer::Response("200 OK", body));
  RouteTo(server);
  std::string answer;
  ASSERT_TRUE(HttpPost(kAdminUrl, "a=1", answer, 5, 1));
  EXPECT_EQ(answer, "abctail!");
}

TEST_F(HttpPostTest, FailedSecurityUploadLogsNoSecret) {
  RawHttpServer server("", {Behaviour::kCloseAtOnce, Behaviour::kCloseAtOnce});
  RouteTo(server);
  std::string answer;
  // Two attempts mean one retry line, and that line carries both the URL and the body. It must
  // mask p in the query and password, encryptkey and cardnumber in the body, while urlpath stays
  // as sent.
  EXPECT_FALSE(HttpPost(kAdminUrl + std::string("?m=MTIzNA--&p=Sesame&f=&"),
                        "merchant=1234&password=Sesame&zovaction=uploadsecurity&security=2&"
                        "encryptkey=PrivateKey42&urlpath=http%3a%2f%2fshop&cardnumber=4111111111111111&",
                        answer, 5, 2));
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("?m=MTIzNA--&p=********&f=&, post=merchant=1234&password=********"
                             "&zovaction=uploadsecurity&security=2&encryptkey=********"
                             "&urlpath=http%3a%2f%2fshop&cardnumber=********&)\n"));
  EXPECT_THAT(log, Not(HasSubstr("Sesame")));
  EXPECT_THAT(log, Not(HasSubstr("PrivateKey42")));
  EXPECT_THAT(log, Not(HasSubstr("4111")));
}

mode_t LogMode(const std::filesystem::path& folder) {
  struct stat status {};
  // lstat inspects a link itself rather than its target, and only the permission bits are kept.
  EXPECT_EQ(::lstat((folder / kLogFileName).c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST_F(HttpPostTest, LogIsReadableByItsOwnerOnly) {
  // Under a 022 mask a plain new file would be 0644, so 0600 shows that WriteLog sets the mode
  // itself. The old mask is restored right after.
  const mode_t old_mask = ::umask(022);
  WriteLog("created\n");
  ::umask(old_mask);
  EXPECT_EQ(LogMode(work_.path()), 0600u);
}

TEST_F(HttpPostTest, WiderLogIsNarrowedAndKept) {
  const std::filesystem::path log = work_.path() / kLogFileName;
  { std::ofstream(log) << "earlier\n"; }
  ::chmod(log.c_str(), 0644);
  // An existing log with wider bits is narrowed to 0600 and appended to, not replaced.
  WriteLog("later\n");
  EXPECT_EQ(LogMode(work_.path()), 0600u);
  EXPECT_EQ(Log(), "earlier\nTue Mar 06 12:30:07 PM\tlater\n");
}

TEST_F(HttpPostTest, LogThatIsALinkIsNotWritten) {
  const std::filesystem::path target = work_.path() / "elsewhere";
  { std::ofstream(target) << "theirs\n"; }
  ::chmod(target.c_str(), 0644);
  std::filesystem::create_symlink(target, work_.path() / kLogFileName);
  // Where the log's name is a symbolic link, WriteLog writes nothing through it, and the target
  // keeps both its content and its 0644 mode.
  WriteLog("secret line\n");
  EXPECT_EQ(work_.Read("elsewhere"), "theirs\n");
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(HttpPostTest, WriteLogAppendsEntriesInTheWorkingFolder) {
  // WriteLog takes printf-style arguments and asks the clock again for each entry, so the second
  // stamp shows the new time.
  WriteLog("first %d\n", 1);
  SetLogClock([] { return LocalTime(0, 30); });
  WriteLog("second %s\n", "two");
  EXPECT_EQ(Log(), "Tue Mar 06 12:30:07 PM\tfirst 1\nTue Mar 06 12:30:07 AM\tsecond two\n");
}

// ---- what the merchant is told when a post fails ----

TEST_F(HttpPostTest, AFailedPostSaysWhatHappened) {
  int closed_port = 0;
  {
    RawHttpServer gone(RawHttpServer::Response("200 OK", ""));
    closed_port = gone.port();
  }
  RawHttpServer silent("", {Behaviour::kNeverAnswer});
  RawHttpServer hangs_up("", {Behaviour::kCloseAtOnce});
  struct Case {
    const char* name;
    std::string route;
    std::string url;
    std::string failure;
  };
  const std::string closed = std::to_string(closed_port);
  // Each case pairs a route and a URL with the start of the expected failure text; routed cases
  // name both the requested and the routed host and port.
  const Case cases[] = {
      {"a port in the address", "", "http://127.0.0.1:8080/a/admin.dll",
       "the host \"127.0.0.1:8080\" is no name that can be looked up"},
      {"nothing listens", ":80:127.0.0.1:" + closed, kAdminUrl,
       "the connection to cart.quillcart.example port 80 (routed to 127.0.0.1 port " + closed + ") was refused"},
      {"a route for another host leaves the name alone", "other.example:80:127.0.0.1:" + closed,
       "http://127.0.0.1/a/admin.dll", "the connection to 127.0.0.1 port 80 was refused"},
      {"no answer in time", ":80:127.0.0.1:" + std::to_string(silent.port()), kAdminUrl,
       "cart.quillcart.example port 80 (routed to 127.0.0.1 port " + std::to_string(silent.port()) +
           ") did not answer within 1 second"},
      {"the service hangs up", ":80:127.0.0.1:" + std::to_string(hangs_up.port()), kAdminUrl,
       "the exchange with cart.quillcart.example port 80 (routed to 127.0.0.1 port " +
           std::to_string(hangs_up.port()) + ") failed ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case's empty route clears any earlier one, so the URL with a port in its host is
    // not routed.
    ASSERT_TRUE(SetConnectRoute(c.route));
    std::string answer;
    std::string failure = "left over";
    // The arguments are a 1-second timeout and one attempt, and the last one receives a
    // description of the failure; "left over" checks that it is overwritten. Only the start of the
    // text is compared, because in the hang-up case the detail after "failed (" is not checked.
    EXPECT_FALSE(HttpPost(c.url, "a=1", answer, 1, 1, nullptr, &failure));
    EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << failure;
  }
  // Clears the route so that later tests start without one.
  ASSERT_TRUE(SetConnectRoute(""));
}

TEST_F(HttpPostTest, ASuccessfulPostLeavesNoFailure) {
  RawHttpServer server(RawHttpServer::Response("404 Not Found", "<p>gone</p>"));
  RouteTo(server);
  std::string answer;
  std::string failure = "left over";
  long status = 0;
  // The status pointer receives the HTTP status even for an error page, and the failure text is
  // emptied.
  EXPECT_TRUE(HttpPost(kAdminUrl, "a=1", answer, 5, 1, &status, &failure));
  EXPECT_EQ(failure, "");
  EXPECT_EQ(status, 404);
}

TEST(WithPostCause, TellsTheCauseAndTheAddressAfterTheMessage) {
  const std::string url = "http://cart.quillcart.example/a/admin.dll?m=MTIzNA--&p=Sesame&f=&";
  const std::string address = "\nAddress: http://cart.quillcart.example/a/admin.dll?m=MTIzNA--&p=********&f=&";
  struct Case {
    const char* name;
    long status;
    const char* failure;
    std::string answer;
    std::string told;
  };
  // After a blank line comes a cause and then the masked URL. A transport failure with no status
  // is quoted with a full stop, and an error status is named. A page's text has its tags dropped,
  // &amp; turned into &, and line breaks and runs of spaces made single spaces, and it is cut at
  // 160 characters with "...". An answer holding "Incorrect Login." is quoted as just that phrase.
  const Case cases[] = {
      {"no answer", 0, "the host cart.quillcart.example could not be found", "",
       "What happened: the host cart.quillcart.example could not be found."},
      {"login refused", 200, "",
       "<p><b>Incorrect Login.</b></p><p>Your Checkout HTML Has Not Been Changed</p>",
       "The service answered \"Incorrect Login.\""},
      {"error page", 503, "", "<html><h1>Down &amp; out</h1>\n<p>for  maintenance</p></html>",
       "The service answered with HTTP status 503.  Its page says: \"Down & out for maintenance\""},
      {"error without a page", 500, "", "", "The service answered with HTTP status 500."},
      {"a page without the word of success", 200, "", "<p>Your Checkout HTML Has Not Been Changed</p>",
       "The service answered: \"Your Checkout HTML Has Not Been Changed\""},
      {"an empty answer", 200, "", "", "The service's answer was empty."},
      {"a long page is cut", 200, "", std::string(300, 'x'),
       "The service answered: \"" + std::string(160, 'x') + "...\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithPostCause("Unable to save.", url, c.status, c.failure, c.answer),
              "Unable to save.\n\n" + c.told + address)
        << c.name;
  }
}

}  // namespace
}  // namespace quillcart
