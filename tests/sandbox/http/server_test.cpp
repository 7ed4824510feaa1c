// The sandbox's HTTP server in process, with a handler that echoes the
// request: framing (keep-alive, pipelining, HEAD, 100-continue), its bounds
// in size and time, the connection limit, and its threads at the end.

#include "sandbox/http/server.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/http_connection.h"

namespace quillcart::sandbox {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::Exchange;
using testing::HttpAnswer;
using testing::HttpConnection;
using Clock = std::chrono::steady_clock;

// A client socket that reads raw bytes, for what HttpConnection parses away
// (an interim 100, a HEAD answer without its body).
class RawClient {
 public:
  // Connects to loopback on `port`. If the connect fails, the socket is closed and `fd_` is left
  // at -1, so a later `Send` fails its assertion.
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  // Only a descriptor that was opened is closed.
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Asserts that the whole buffer goes out in one call. MSG_NOSIGNAL makes a peer that has closed
  // return an error, which fails the assertion, instead of raising SIGPIPE in the test process.
  void Send(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
  // What arrives until `wanted` is in it, or `ms` have passed.
  std::string ReadUntil(const std::string& wanted, int ms) {
    // `received_` is kept across calls, so the search and the returned text cover every byte read
    // so far, not only this call's.
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (received_.find(wanted) == std::string::npos && Clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      // Polls in 20 ms slices, so the deadline is checked often. A timeout or poll error just
      // loops back to that check.
      if (::poll(&p, 1, 20) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      // Zero means the server closed and negative means an error. Either ends reading, even if
      // `wanted` never arrived.
      if (n <= 0) break;
      received_.append(chunk, static_cast<std::size_t>(n));
    }
    return received_;
  }

 private:
  int fd_ = -1;
  std::string received_;
};

// Answers with method, target and body in brackets. For example, GET /a?x=1 with no body gives
// "GET /a?x=1 []". A path of /throw throws instead, so a test can see how the server treats a
// failing handler.
HttpResponse Echo(const HttpRequest& request) {
  if (request.path == "/throw") throw std::runtime_error("handler failed");
  HttpResponse response;
  response.content_type = "text/plain";
  response.body = request.method + " " + request.target + " [" + request.body + "]";
  return response;
}

// Runs one HttpServer on its own thread per test.
class HttpServerTest : public ::testing::Test {
 protected:
  // Listening on port 0 lets the system pick a free port, read back through port(). The string
  // callback does nothing. A failed Listen returns from Start before the runner exists, so
  // joinable() keeps TearDown from joining a thread never started.
  void Start(HttpLimits limits = {}, HttpServer::Handler handler = Echo) {
    server_ = std::make_unique<HttpServer>(limits, std::move(handler), [](const std::string&) {});
    std::string error;
    ASSERT_TRUE(server_->Listen(0, error)) << error;
    // Run's result is written on the runner thread and read after the join, hence the atomic.
    runner_ = std::thread([this] { run_result_ = server_->Run(); });
  }
  // Stops the server and waits for Run; true when every connection had
  // ended by then.
  bool StopAndWait() {
    // Stop must come first: Run only returns once the server is stopped, so joining first would
    // wait forever.
    server_->Stop();
    if (runner_.joinable()) runner_.join();
    return run_result_;
  }
  // Stops only a server that was made. The reset then destroys it, which waits for its connection
  // threads.
  void TearDown() override {
    if (server_) StopAndWait();
    server_.reset();
  }
  int port() const { return server_->port(); }

  std::unique_ptr<HttpServer> server_;
  std::thread runner_;
  // Stays false until Run returns.
  std::atomic<bool> run_result_{false};
};

// `more` is spliced in as extra header lines and must end each line with CRLF. The last CRLF
// closes the head.
std::string Get(const std::string& target, const std::string& more = {}) {
  return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + more + "\r\n";
}

// One framing scenario: raw bytes, the answer bodies they should produce, and whether the
// connection ends.
struct FramingCase {
  const char* name;
  std::string bytes;                  // sent at once
  std::vector<std::string> answers;   // the bodies, in order
  bool closes;                        // the server closes afterwards
};

class HttpFramingTest : public HttpServerTest, public ::testing::WithParamInterface<FramingCase> {};

// All bytes go out in one write, so the server must find each request's end on its own. Each
// answer is read with a two-second limit, then the connection is checked for a close within 300
// ms.
TEST_P(HttpFramingTest, AnswersEachRequestInOrder) {
  Start();
  HttpConnection connection(port());
  ASSERT_TRUE(connection.Send(GetParam().bytes));
  for (const std::string& body : GetParam().answers) {
    const HttpAnswer answer = connection.Receive(2000);
    EXPECT_EQ(answer.status, 200) << body;
    EXPECT_EQ(answer.body, body);
  }
  // For a kept-alive case, the connection must still be open when the 300 ms run out.
  EXPECT_EQ(connection.ClosedByServer(300), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HttpFramingTest,
    ::testing::Values(
        FramingCase{"KeptAlive", Get("/a?x=1"), {"GET /a?x=1 []"}, false},
        FramingCase{"Pipelined", Get("/a") + Get("/b") + Get("/c"), {"GET /a []", "GET /b []", "GET /c []"}, false},
        FramingCase{"PipelinedPosts",
                    "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabcPOST /q HTTP/1.1\r\nHost: x\r\n"
                    "Content-Length: 2\r\n\r\nde" + Get("/r"),
                    {"POST /p [abc]", "POST /q [de]", "GET /r []"},
                    false},
        // Control bytes in a header value are read as spaces; those of a
        // body, even one that came with its head, stay as sent.
        FramingCase{"ControlBytesInAHeader",
                    "POST /p HTTP/1.1\r\nHost: x\r\nCookie: \x01\x02;;==\r\nContent-Length: 3\r\n\r\n\x01\x7f\x02" +
                        Get("/q", "X-Odd: a\x1b\r\n"),
                    {"POST /p [\x01\x7f\x02]", "GET /q []"},
                    false},
        FramingCase{"ConnectionClose", Get("/a", "Connection: close\r\n") + Get("/b"), {"GET /a []"}, true},
        FramingCase{"Http10", "GET /a HTTP/1.0\r\n\r\n", {"GET /a []"}, true},
        FramingCase{"Http10KeepAlive", "GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n" + Get("/b"),
                    {"GET /a []", "GET /b []"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends only the head with Expect: 100-continue. The interim answer must arrive before any body
// byte is sent. RawClient is used because HttpConnection would parse the interim answer away.
TEST_F(HttpServerTest, ContinueComesBeforeTheBodyIsSent) {
  Start();
  RawClient client(port());
  client.Send("POST /p HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n");
  // ReadUntil stops at the first blank line, which ends the interim answer.
  EXPECT_THAT(client.ReadUntil("\r\n\r\n", 2000), StartsWith("HTTP/1.1 100 Continue\r\n\r\n"));
  client.Send("hello");
  // `received_` still holds the interim answer, so the final answer is matched as a substring
  // after a blank line.
  EXPECT_THAT(client.ReadUntil("[hello]", 2000), HasSubstr("\r\n\r\nPOST /p [hello]"));
}

// HEAD and GET are pipelined. The HEAD answer must announce the length its body would have, "HEAD
// /h []" (10 bytes, so "Content-Length: 10"), but send no body, so the GET's status line follows
// straight after its blank line.
TEST_F(HttpServerTest, HeadGivesTheLengthWithoutTheBody) {
  Start();
  RawClient client(port());
  client.Send("HEAD /h HTTP/1.1\r\nHost: x\r\n\r\n" + Get("/g"));
  const std::string received = client.ReadUntil("GET /g []", 2000);
  // Searching from offset 1 skips the first status line at offset 0.
  const std::size_t second = received.find("HTTP/1.1 200", 1);
  ASSERT_NE(second, std::string::npos) << received;
  const std::string head = received.substr(0, second);
  EXPECT_THAT(head, HasSubstr("Content-Length: " + std::to_string(std::string("HEAD /h []").size())));
  // Had the body been sent, the head would end in "[]" rather than the blank line.
  EXPECT_EQ(head.substr(head.size() - 4), "\r\n\r\n") << "no body after the head";
  EXPECT_THAT(received.substr(second), HasSubstr("GET /g []"));
}

// The throwing handler gives 500. The next request shows the server goes on answering afterwards.
TEST_F(HttpServerTest, HandlerFailureIsAnInternalError) {
  Start();
  EXPECT_EQ(Exchange(port(), Get("/throw")).status, 500);
  EXPECT_EQ(Exchange(port(), Get("/fine")).status, 200);
}

// One bound scenario: parts of a request and the expected status.
struct BoundCase {
  const char* name;
  std::vector<std::string> parts;  // sent with a pause between
  int status;                      // 0: closed without an answer
};

class HttpBoundTest : public HttpServerTest, public ::testing::WithParamInterface<BoundCase> {};

// Sets 300 ms limits on head, body and idle time, a 1024-byte head and a 100-byte body. Every case
// ends with the server closing, and any answer it gives must carry Connection: close.
TEST_P(HttpBoundTest, IsKept) {
  HttpLimits limits;
  limits.head_timeout_ms = 300;
  limits.body_timeout_ms = 300;
  limits.idle_timeout_ms = 300;
  limits.max_head_bytes = 1024;
  limits.max_body = 100;
  Start(limits);
  HttpConnection connection(port());
  for (const std::string& part : GetParam().parts) {
    connection.Send(part);
    // The pause sends each part as a separate write.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const HttpAnswer answer = connection.Receive(2000);
  EXPECT_EQ(answer.status, GetParam().status);
  // Status 0 means no answer came, so there is no header to check.
  if (GetParam().status != 0) {
    EXPECT_EQ(answer.Header("Connection"), "close");
  }
  EXPECT_TRUE(connection.ClosedByServer(1000));
}

// Expected results: SlowHead leaves the head unfinished past 300 ms (408). SlowBody sends 3 of 10
// body bytes (408). SilentConnection sends nothing and is closed without an answer. LargeHead is
// 2000 header bytes against 1024 (431). LargeBody is 101 bytes against 100 (413). A chunked body
// is refused with 411.
INSTANTIATE_TEST_SUITE_P(
    Limits, HttpBoundTest,
    ::testing::Values(
        BoundCase{"SlowHead", {"GET / HTTP/1.1\r\nHo"}, 408},
        BoundCase{"SlowBody", {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"}, 408},
        BoundCase{"SilentConnection", {}, 0},
        BoundCase{"LargeHead", {"GET / HTTP/1.1\r\nHost: x\r\nX: " + std::string(2000, 'a') + "\r\n\r\n"}, 431},
        BoundCase{"LargeBody", {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 101\r\n\r\n" + std::string(101, 'b')}, 413},
        BoundCase{"ManyHeaders",
                  {"GET / HTTP/1.1\r\nHost: x\r\n" + [] {
                     std::string lines;
                     // The 101 lines take 10×8 + 90×9 + 10 = 900 bytes, about 927 with request
                     // line, Host and blank line. That is under 1024, so the 431 comes from the
                     // header count, not the size.
                     for (int i = 0; i < 101; ++i) lines += "X-" + std::to_string(i) + ": 1\r\n";
                     return lines;
                   }() + "\r\n"},
                  431},
        BoundCase{"ChunkedBody", {"POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"}, 411}),
    [](const auto& info) { return std::string(info.param.name); });

// After one answered request the client stays silent. With a 200 ms idle limit the server must
// close within 1500 ms.
TEST_F(HttpServerTest, IdleKeptAliveConnectionIsClosedQuietly) {
  HttpLimits limits;
  limits.idle_timeout_ms = 200;
  Start(limits);
  HttpConnection connection(port());
  connection.Send(Get("/a"));
  EXPECT_EQ(connection.Receive(2000).status, 200);
  EXPECT_TRUE(connection.ClosedByServer(1500));
}

// Limit of 4 connections against 10 clients stuck mid-head. Normal requests must still be served,
// which needs the server to close waiting connections, the oldest first, while keeping the open
// count within the limit.
TEST_F(HttpServerTest, FullServerClosesTheConnectionWaitingLongest) {
  HttpLimits limits;
  limits.max_connections = 4;
  Start(limits);
  // More slow clients than the limit, each in the middle of a head.
  std::vector<std::unique_ptr<HttpConnection>> slow;
  for (int i = 0; i < 10; ++i) {
    slow.push_back(std::make_unique<HttpConnection>(port()));
    ASSERT_TRUE(slow.back()->Send("GET / HTTP/1.1\r\nHo"));
    // The 20 ms stagger gives each slow client a distinct age.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (int i = 0; i < 3; ++i) {
    const HttpAnswer answer = Exchange(port(), Get("/normal"), 2000);
    EXPECT_EQ(answer.status, 200) << i;
    EXPECT_EQ(answer.body, "GET /normal []");
  }
  // The front of the vector connected first, so it has waited longest.
  EXPECT_TRUE(slow.front()->ClosedByServer(500)) << "the oldest slow client makes room";
  EXPECT_FALSE(slow.back()->ClosedByServer(100)) << "the newest is still served";
  EXPECT_LE(server_->open_connections(), limits.max_connections);
}

// Both slots are held by handlers blocked on `release`. Unlike connections waiting on a head,
// these are being answered, so a third client gets 503 rather than pushing one out.
TEST_F(HttpServerTest, BusyServerRefusesWhenEveryConnectionIsBeingAnswered) {
  HttpLimits limits;
  limits.max_connections = 2;
  std::atomic<int> inside{0};
  std::atomic<bool> release{false};
  Start(limits, [&](const HttpRequest& request) {
    ++inside;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Echo(request);
  });
  HttpConnection first(port()), second(port());
  first.Send(Get("/1"));
  second.Send(Get("/2"));
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (inside < 2 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(inside, 2);
  EXPECT_EQ(Exchange(port(), Get("/3"), 2000).status, 503);
  // Unblocks both handlers, whose answers must then arrive as 200.
  release = true;
  EXPECT_EQ(first.Receive(2000).status, 200);
  EXPECT_EQ(second.Receive(2000).status, 200);
}

// The handler sleeps 2500 ms and writes locals of this test. Run must give up before then, and
// destroying the server must wait for the handler, so `finished` is set by the time reset returns.
TEST_F(HttpServerTest, NothingOfTheServerRunsAfterItIsGone) {
  // A handler that ignores the stop and outlasts Run's grace.
  std::atomic<bool> entered{false}, finished{false};
  Start({}, [&](const HttpRequest& request) {
    entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    finished = true;
    return Echo(request);
  });
  HttpConnection connection(port());
  connection.Send(Get("/slow"));
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (!entered && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(entered);
  const auto stopped = Clock::now();
  // False means a connection was still open when Run returned.
  EXPECT_FALSE(StopAndWait()) << "Run gives up waiting after its grace";
  // The 2400 ms bound is below the handler's 2500 ms sleep, so Run did not wait for the handler to
  // end.
  EXPECT_LT(Clock::now() - stopped, std::chrono::milliseconds(2400));
  server_.reset();
  EXPECT_TRUE(finished) << "the destructor joins the connection threads";
}

// A second server listening on a port already taken fails, with "port in use" in its error text.
TEST_F(HttpServerTest, SecondListenerOnTheSamePortIsRefused) {
  Start();
  HttpServer other({}, Echo, [](const std::string&) {});
  std::string error;
  EXPECT_FALSE(other.Listen(port(), error));
  EXPECT_THAT(error, HasSubstr("port in use"));
}

}  // namespace
}  // namespace quillcart::sandbox
