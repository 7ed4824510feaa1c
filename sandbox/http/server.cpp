#include "sandbox/http/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>

// Beast stays in this file: nothing else pays for its headers.
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>

namespace quillcart::sandbox {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

// How often a waiting connection looks whether the server is stopping.
constexpr int kSliceMs = 100;
// How long Run waits for connections after Stop.
constexpr auto kStopGrace = std::chrono::milliseconds(1500);
// Connections closed to make room end within moments; this many more may be
// open while they do.
constexpr std::size_t kClosingSlack = 16;
// How long a new connection waits for room before it is refused.
constexpr auto kRoomWait = std::chrono::milliseconds(100);

int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kSliceMs));
}

Clock::time_point After(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// A connected socket as a synchronous Beast stream: each read and write
// waits in short slices until the deadline in force, and gives up when the
// server stops, so that no client can hold a thread beyond the bounds.
class TimedSocket {
 public:
  TimedSocket(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

  void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }

  // Waits until a byte can be read: false on a timeout, a close or a stop.
  bool WaitReadable(beast::error_code& ec) {
    while (true) {
      if (stopping_) {
        ec = net::error::operation_aborted;
        return false;
      }
      const int wait = Remaining(deadline_);
      if (wait == 0) {
        ec = beast::error::timeout;
        return false;
      }
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, wait);
      if (ready < 0 && errno != EINTR) {
        ec = net::error::connection_reset;
        return false;
      }
      if (ready > 0) return true;
    }
  }

  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& buffers, beast::error_code& ec) {
    ec = {};
    net::mutable_buffer target;
    for (auto it = net::buffer_sequence_begin(buffers); it != net::buffer_sequence_end(buffers); ++it) {
      target = *it;
      if (target.size() > 0) break;
    }
    if (target.size() == 0) return 0;
    // What has come already is taken without a poll first: one call per
    // read on a busy kept-alive connection.
    bool waited = false;
    while (true) {
      if (stopping_) {
        ec = net::error::operation_aborted;
        return 0;
      }
      const ssize_t n = ::recv(fd_, target.data(), target.size(), waited ? 0 : MSG_DONTWAIT);
      if (n > 0) return static_cast<std::size_t>(n);
      if (n == 0) {
        ec = net::error::eof;
        return 0;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        ec = beast::error_code(errno, beast::system_category());
        return 0;
      }
      if (!WaitReadable(ec)) return 0;
      waited = true;
    }
  }

  template <class ConstBufferSequence>
  std::size_t write_some(const ConstBufferSequence& buffers, beast::error_code& ec) {
    ec = {};
    // The head's pieces and the body go out in one call, so that with
    // TCP_NODELAY an answer is not split into a packet per piece.
    iovec pieces[kMaxPieces];
    std::size_t count = 0, total = 0;
    for (auto it = net::buffer_sequence_begin(buffers); it != net::buffer_sequence_end(buffers) && count < kMaxPieces;
         ++it) {
      const net::const_buffer piece = *it;
      if (piece.size() == 0) continue;
      pieces[count++] = {const_cast<void*>(piece.data()), piece.size()};
      total += piece.size();
    }
    if (total == 0) return 0;
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = count;
    while (true) {
      // Try first: a socket buffer with room takes the answer at once.
      const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) return static_cast<std::size_t>(n);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        ec = n < 0 ? beast::error_code(errno, beast::system_category()) : net::error::connection_reset;
        return 0;
      }
      // A client that reads nothing keeps a stopping server no longer
      // than its grace.
      if (stopping_ && Clock::now() + kStopGrace < deadline_) deadline_ = Clock::now() + kStopGrace;
      const int wait = Remaining(deadline_);
      if (wait == 0) {
        ec = beast::error::timeout;
        return 0;
      }
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, wait) < 0 && errno != EINTR) {
        ec = net::error::connection_reset;
        return 0;
      }
    }
  }

  // The throwing forms Beast's stream concepts ask for.
  template <class MutableBufferSequence>
  std::size_t read_some(const MutableBufferSequence& buffers) {
    beast::error_code ec;
    const std::size_t n = read_some(buffers, ec);
    if (ec) throw beast::system_error(ec);
    return n;
  }
  template <class ConstBufferSequence>
  std::size_t write_some(const ConstBufferSequence& buffers) {
    beast::error_code ec;
    const std::size_t n = write_some(buffers, ec);
    if (ec) throw beast::system_error(ec);
    return n;
  }

 private:
  static constexpr std::size_t kMaxPieces = 64;

  int fd_;
  const std::atomic<bool>& stopping_;
  Clock::time_point deadline_ = Clock::now();
};

bool WriteAll(TimedSocket& socket, std::string_view data) {
  beast::error_code ec;
  while (!data.empty()) {
    const std::size_t n = socket.write_some(net::buffer(data.data(), data.size()), ec);
    if (ec) return false;
    data.remove_prefix(n);
  }
  return true;
}

// After a refusal the client may still be sending: read a little of it
// away before closing, so that a reset does not destroy the answer on its
// way.
void Linger(int fd) {
  ::shutdown(fd, SHUT_WR);
  const auto until = Clock::now() + std::chrono::milliseconds(500);
  std::size_t drained = 0;
  while (drained < 1024 * 1024 && Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, Remaining(until)) <= 0) continue;
    char chunk[16384];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
}

// The refusal for a head Beast would not take; 0 when the connection just
// ended (closed, stopped, or silent before its first byte).
int RefusalFor(const beast::error_code& ec, bool started, std::string_view received, const HttpLimits& limits,
               std::string& message) {
  if (ec == beast::error::timeout) {
    if (!started) return 0;
    message = "The request head did not arrive in time.";
    return 408;
  }
  if (ec == http::error::header_limit) {
    message = "The request head is larger than " + std::to_string(limits.max_head_bytes) + " bytes.";
    return 431;
  }
  if (ec == http::error::body_limit) {
    message = "The request body is larger than " + std::to_string(limits.max_body) + " bytes.";
    return 413;
  }
  if (ec == http::error::bad_content_length) {
    message = "The Content-Length is not a number, or not the only one.";
    return 400;
  }
  if (ec == http::error::bad_version) {
    const std::string_view line = received.substr(0, received.find("\r\n"));
    const std::string_view version = line.substr(line.rfind(' ') + 1);
    message = "Only HTTP/1.0 and HTTP/1.1 are spoken here.";
    return version.substr(0, 5) == "HTTP/" ? 505 : 400;
  }
  const bool parse_error = ec.category() == beast::error_code(http::error::bad_method).category();
  if (parse_error && ec != http::error::end_of_stream && ec != http::error::partial_message &&
      ec != http::error::need_more) {
    message = "The request head is malformed.";
    return 400;
  }
  return 0;
}

using RequestParser = http::request_parser<http::string_body>;

// Turns control characters in the header lines (not the request line) into
// spaces, from `clean` to the end of the head or of what has come; returns
// where it stopped. RFC 9110 lets a recipient do so with CR, LF and NUL in a
// field value; Beast refuses them all, and a shopper's browser sending a
// mangled cookie should still get its cart.
std::size_t CleanHeaderLines(beast::flat_buffer& buffer, std::size_t clean) {
  const auto bytes = buffer.data();
  char* data = static_cast<char*>(const_cast<void*>(bytes.data()));
  const std::string_view view(data, bytes.size());
  const std::size_t first_line_end = view.find("\r\n");
  if (first_line_end == std::string_view::npos) return 0;
  const std::size_t head_end = view.find("\r\n\r\n", first_line_end);
  const std::size_t stop = head_end == std::string_view::npos ? view.size() : head_end;
  for (std::size_t i = std::max(clean, first_line_end + 2); i < stop; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if ((c < 32 && c != '\r' && c != '\n' && c != '\t') || c == 127) data[i] = ' ';
  }
  return stop;
}

// Reads one request head into `parser`; the body stays in `buffer` (or on
// the socket). end_of_stream when the connection ended before a byte of
// it, partial_message when it ended within it.
void ReadHead(TimedSocket& socket, beast::flat_buffer& buffer, RequestParser& parser, beast::error_code& ec) {
  parser.eager(false);
  std::size_t clean = 0;
  while (true) {
    if (buffer.size() > 0) {
      clean = CleanHeaderLines(buffer, clean);
      const std::size_t used = parser.put(buffer.data(), ec);
      buffer.consume(used);
      if (ec != http::error::need_more) return;
      // Beast takes the head whole: nothing of it was used yet.
      if (used > 0) clean = 0;
    }
    ec = {};
    const std::size_t n = socket.read_some(buffer.prepare(16384), ec);
    if (ec == net::error::eof) {
      ec = buffer.size() > 0 ? http::error::partial_message : http::error::end_of_stream;
      return;
    }
    if (ec) return;
    buffer.commit(n);
  }
}

template <class Body>
void FillHead(http::response<Body>& out, const HttpResponse& response, bool keep_alive) {
  out.version(11);
  out.result(static_cast<unsigned>(response.status));
  out.reason(StatusText(response.status));
  out.set(http::field::content_type, response.content_type);
  out.set(http::field::content_length, std::to_string(response.body.size()));
  out.set(http::field::connection, keep_alive ? "keep-alive" : "close");
  for (const auto& [name, value] : response.headers) out.insert(name, value);
}

// Sends the answer (its head alone for HEAD); false when the client did not
// take it in time.
bool Send(TimedSocket& socket, HttpResponse& response, bool keep_alive, bool head_only) {
  beast::error_code ec;
  if (head_only) {
    http::response<http::empty_body> out;
    FillHead(out, response, keep_alive);
    http::write(socket, out, ec);
  } else {
    http::response<http::string_body> out;
    FillHead(out, response, keep_alive);
    out.body() = std::move(response.body);
    http::write(socket, out, ec);
    response.body = std::move(out.body());
  }
  return !ec;
}

std::string BusyAnswer() {
  HttpResponse busy = ErrorResponse(503, "Too many connections; try again.");
  std::string text = "HTTP/1.1 503 " + std::string(StatusText(503)) + "\r\nContent-Type: " + busy.content_type +
                     "\r\nContent-Length: " + std::to_string(busy.body.size()) + "\r\nConnection: close\r\n\r\n";
  return text + busy.body;
}

}  // namespace

// One connection: its thread, and what the acceptor reads to choose one to
// close when the limit is reached.
struct HttpServer::Connection {
  int fd = -1;
  std::string peer;
  std::thread thread;
  bool waiting = true;      // for a request, not yet being answered
  Clock::time_point since;  // when that wait began
  bool closing = false;     // closed to make room for a newer one
  bool ended = false;       // the thread is done
};

HttpServer::HttpServer(HttpLimits limits, Handler handler, Logger logger)
    : limits_(limits), handler_(std::move(handler)), logger_(std::move(logger)) {}

HttpServer::~HttpServer() {
  Stop();
  Reap(true);
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

bool HttpServer::Listen(int port, std::string& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("cannot open a socket: ") + std::strerror(errno);
    return false;
  }
  // Lets a restarted sandbox take its port back from connections in
  // TIME_WAIT; unlike SO_REUSEPORT it never lets two listeners share it.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = errno == EADDRINUSE ? "port in use: 127.0.0.1:" + std::to_string(port)
                                : "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (::listen(fd, SOMAXCONN) != 0) {
    error = std::string("cannot listen: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return true;
}

void HttpServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (wake_fd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
  }
}

bool HttpServer::WaitForStop(long ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_.load(); });
}

std::size_t HttpServer::open_connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_connections_;
}

bool HttpServer::MakeRoom() {
  // Called with the lock held.
  if (open_connections_ < limits_.max_connections) return true;
  Connection* oldest = nullptr;
  for (const auto& connection : connections_) {
    if (connection->ended || !connection->waiting || connection->fd < 0) continue;
    if (!oldest || connection->since < oldest->since) oldest = connection.get();
  }
  if (!oldest || open_connections_ >= limits_.max_connections + kClosingSlack) return false;
  // Its thread sees the end of the stream at once and ends; the fd stays
  // its own to close.
  ::shutdown(oldest->fd, SHUT_RDWR);
  oldest->closing = true;
  oldest->waiting = false;
  return true;
}

void HttpServer::Reap(bool all) {
  std::list<std::unique_ptr<Connection>> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (all || (*it)->ended) {
        done.splice(done.end(), connections_, it++);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : done) {
    if (connection->thread.joinable()) connection->thread.join();
  }
}

bool HttpServer::Run() {
  while (!stopping_ && listen_fd_ >= 0) {
    Reap(false);
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(p, wake_fd_ >= 0 ? 2 : 1, 250) <= 0 || !(p[0].revents & POLLIN)) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: give the open connections time to end.
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    const int on = 1;
    // Small answers go out at once instead of waiting for the client's
    // delayed acknowledgement.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
    std::unique_lock<std::mutex> lock(mutex_);
    // Connections closed to make room, or being answered, end within
    // moments: a new one waits a little for them before it is refused.
    if (!MakeRoom() && !changed_.wait_for(lock, kRoomWait, [&] { return stopping_ || MakeRoom(); })) {
      const std::string busy = BusyAnswer();
      [[maybe_unused]] const ssize_t n = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->peer = std::string(address) + ":" + std::to_string(ntohs(peer.sin_port));
    connection->since = Clock::now();
    Connection& held = *connection;
    try {
      held.thread = std::thread([this, &held] { Serve(held); });
    } catch (const std::exception&) {
      ::close(fd);
      continue;
    }
    connections_.push_back(std::move(connection));
    ++open_connections_;
  }
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
  bool all_ended = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    all_ended = changed_.wait_for(lock, kStopGrace, [&] { return open_connections_ == 0; });
  }
  if (all_ended) Reap(true);
  return all_ended;
}

void HttpServer::Hang(int fd) {
  const auto until = Clock::now() + std::chrono::milliseconds(limits_.hang_limit_ms);
  while (!stopping_ && Clock::now() < until) {
    pollfd p{fd, POLLRDHUP, 0};
    if (::poll(&p, 1, kSliceMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) break;
  }
}

void HttpServer::Serve(Connection& connection) {
  const int fd = connection.fd;
  const std::string& peer = connection.peer;
  TimedSocket socket(fd, stopping_);
  beast::flat_buffer buffer;
  bool first = true;
  while (!stopping_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (connection.closing) break;
      connection.waiting = true;
      connection.since = Clock::now();
    }
    // The head: the first byte may take the idle time, the whole head the
    // head time from its first byte on.
    beast::error_code ec;
    bool started = buffer.size() > 0;
    if (!started) {
      socket.SetDeadline(After(first ? limits_.head_timeout_ms : limits_.idle_timeout_ms));
      const std::size_t n = socket.read_some(buffer.prepare(16384), ec);
      if (ec) break;
      buffer.commit(n);
      started = true;
    }
    socket.SetDeadline(After(limits_.head_timeout_ms));
    RequestParser parser;
    parser.header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(limits_.max_head_bytes, UINT32_MAX)));
    parser.body_limit(limits_.max_body);
    ReadHead(socket, buffer, parser, ec);
    // A closed connection that sent nothing of a new request just ends.
    if (ec == http::error::end_of_stream || (ec == http::error::partial_message && !parser.got_some())) break;

    const auto begun = Clock::now();
    HttpRequest request;
    request.peer = peer;
    request.socket = fd;
    HttpResponse response;
    bool keep_alive = false;
    std::string message;
    int refusal = 0;
    if (ec) {
      const auto received = buffer.data();
      refusal = RefusalFor(ec, started, std::string_view(static_cast<const char*>(received.data()), received.size()),
                           limits_, message);
      if (refusal == 0) break;
    } else {
      const auto& head = parser.get();
      request.method = std::string(head.method_string());
      request.target = std::string(head.target());
      request.version = "HTTP/" + std::to_string(head.version() / 10) + "." + std::to_string(head.version() % 10);
      for (const auto& field : head) request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
      refusal = CheckRequestHead(request, limits_, message);
    }
    if (refusal == 0) {
      keep_alive = parser.get().keep_alive();
      const std::size_t length = parser.content_length().value_or(0);
      if (length > 0 && beast::iequals(request.Header("Expect"), "100-continue") && buffer.size() < length) {
        socket.SetDeadline(After(limits_.write_timeout_ms));
        WriteAll(socket, "HTTP/1.1 100 Continue\r\n\r\n");
      }
      socket.SetDeadline(After(limits_.body_timeout_ms));
      if (!parser.is_done()) http::read(socket, buffer, parser, ec);
      if (ec) {
        refusal = RefusalFor(ec, true, {}, limits_, message);
        if (refusal == 0) break;
        if (refusal == 408) message = "The request body did not arrive in time.";
      } else {
        request.body = std::move(parser.get().body());
      }
    }
    if (refusal != 0) {
      response = ErrorResponse(refusal, message);
      keep_alive = false;
    } else {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        connection.waiting = false;
      }
      try {
        response = handler_(request);
      } catch (const std::exception&) {
        response = ErrorResponse(500, "Internal error.");
      }
    }
    if (response.disposal != HttpResponse::Disposal::kSend) {
      if (response.disposal == HttpResponse::Disposal::kHang) Hang(fd);
      logger_(peer + " \"" + request.method + " " + request.path + "\" -");
      break;
    }
    socket.SetDeadline(After(limits_.write_timeout_ms));
    const bool sent = Send(socket, response, keep_alive, request.method == "HEAD");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun).count();
    logger_(peer + " \"" + (request.method.empty() ? std::string("-") : request.method + " " + request.path) + "\" " +
            std::to_string(response.status) + " " + std::to_string(response.body.size()) + " " +
            std::to_string(took) + "ms");
    if (!sent) break;
    if (refusal != 0) {
      Linger(fd);
      break;
    }
    if (!keep_alive) break;
    first = false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  connection.fd = -1;
  connection.ended = true;
  --open_connections_;
  changed_.notify_all();
}

}  // namespace quillcart::sandbox
