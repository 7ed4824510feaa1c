#include "sandbox/http/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

#include "services/text_ops.h"

namespace quillcart::sandbox {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting connection looks whether the server is stopping.
constexpr int kSliceMs = 100;
// How long Run waits for connections after Stop.
constexpr auto kStopGrace = std::chrono::milliseconds(1500);

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kSliceMs));
}

enum class ReadResult { kData, kClosed, kTimeout, kStopped };

// Reads what has come, waiting in short slices until `deadline`.
ReadResult ReadSome(int fd, std::string& buffer, Clock::time_point deadline, const std::atomic<bool>& stopping) {
  while (true) {
    if (stopping) return ReadResult::kStopped;
    const int wait = Remaining(deadline);
    if (wait == 0) return ReadResult::kTimeout;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno != EINTR) return ReadResult::kClosed;
    if (ready <= 0) continue;
    char chunk[16384];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return ReadResult::kClosed;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return ReadResult::kData;
  }
}

bool WriteAll(int fd, std::string_view data, Clock::time_point deadline, const std::atomic<bool>& stopping) {
  while (!data.empty()) {
    const int wait = Remaining(deadline);
    if (wait == 0) return false;
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) {
      if (stopping && Clock::now() + kStopGrace < deadline) deadline = Clock::now() + kStopGrace;
      continue;
    }
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string Serialize(const HttpResponse& response, bool keep_alive, bool head_only) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) + "\r\n";
  out += "Content-Type: " + response.content_type + "\r\n";
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  out += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  out += "\r\n";
  if (!head_only) out += response.body;
  return out;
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

}  // namespace

int ParseRequestHead(std::string_view head, const HttpLimits& limits, HttpRequest& request,
                     std::size_t& content_length, std::string& message) {
  content_length = 0;
  std::size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const std::size_t first = request_line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : request_line.find(' ', first + 1);
  if (second == std::string_view::npos || request_line.find(' ', second + 1) != std::string_view::npos) {
    message = "The request line is malformed.";
    return 400;
  }
  request.method = std::string(request_line.substr(0, first));
  request.target = std::string(request_line.substr(first + 1, second - first - 1));
  request.version = std::string(request_line.substr(second + 1));
  if (request.method.empty() || !std::all_of(request.method.begin(), request.method.end(), IsTokenChar)) {
    message = "The request method is malformed.";
    return 400;
  }
  if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") {
    message = "Only HTTP/1.0 and HTTP/1.1 are spoken here.";
    return request.version.rfind("HTTP/", 0) == 0 ? 505 : 400;
  }
  if (request.target.empty() || request.target.front() != '/' ||
      std::any_of(request.target.begin(), request.target.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 32 || c == 127; })) {
    message = "The request target is not a path.";
    return 400;
  }
  const std::size_t mark = request.target.find('?');
  request.path = request.target.substr(0, mark);
  request.query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);

  bool has_length = false;
  std::size_t hosts = 0;
  while (line_end != std::string_view::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, line_end == std::string_view::npos ? line_end : line_end - start);
    if (line.empty()) continue;
    if (request.headers.size() >= limits.max_header_count) {
      message = "The request has more than " + std::to_string(limits.max_header_count) + " header lines.";
      return 431;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::all_of(line.begin(), line.begin() + static_cast<long>(colon), IsTokenChar)) {
      message = "A header line is malformed.";
      return 400;
    }
    const std::string name(line.substr(0, colon));
    const std::string value(Trim(line.substr(colon + 1)));
    if (EqualsIgnoringCase(name, "Host")) ++hosts;
    if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
      message = "Bodies must come with a Content-Length.";
      return 411;
    }
    if (EqualsIgnoringCase(name, "Content-Length")) {
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        message = "The Content-Length is not a number.";
        return 400;
      }
      const std::size_t length = std::stoull(value);
      if (has_length && length != content_length) {
        message = "The request has two different Content-Length values.";
        return 400;
      }
      has_length = true;
      content_length = length;
    }
    request.headers.emplace_back(name, value);
  }
  if (request.version == "HTTP/1.1" && hosts != 1) {
    message = "An HTTP/1.1 request needs exactly one Host header.";
    return 400;
  }
  if (request.method != "GET" && request.method != "HEAD" && request.method != "POST") {
    message = request.method + " is not answered here: use GET or POST.";
    return 405;
  }
  if (content_length > limits.max_body) {
    message = "The request body is larger than " + std::to_string(limits.max_body) + " bytes, or incomplete.";
    return 413;
  }
  return 0;
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, Logger logger)
    : limits_(limits), handler_(std::move(handler)), logger_(std::move(logger)) {}

HttpServer::~HttpServer() {
  Stop();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, kStopGrace, [&] { return open_connections_ == 0; });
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

bool HttpServer::Run() {
  while (!stopping_ && listen_fd_ >= 0) {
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
    std::string name = std::string(address) + ":" + std::to_string(ntohs(peer.sin_port));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (open_connections_ >= limits_.max_connections) {
        const std::string busy = Serialize(ErrorResponse(503, "Too many connections; try again."), false, false);
        [[maybe_unused]] const ssize_t n = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        continue;
      }
      ++open_connections_;
    }
    try {
      std::thread([this, fd, name = std::move(name)] { Serve(fd, name); }).detach();
    } catch (const std::exception&) {
      ::close(fd);
      std::lock_guard<std::mutex> lock(mutex_);
      --open_connections_;
    }
  }
  ::close(listen_fd_);
  listen_fd_ = -1;
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kStopGrace, [&] { return open_connections_ == 0; });
}

void HttpServer::Hang(int fd) {
  const auto until = Clock::now() + std::chrono::milliseconds(limits_.hang_limit_ms);
  while (!stopping_ && Clock::now() < until) {
    pollfd p{fd, POLLRDHUP, 0};
    if (::poll(&p, 1, kSliceMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) break;
  }
}

void HttpServer::Serve(int fd, std::string peer) {
  std::string buffer;
  bool first = true;
  while (!stopping_) {
    // The head: the first byte may take the idle time, the whole head the
    // head time from its first byte on.
    auto deadline = Clock::now() + std::chrono::milliseconds(first ? limits_.head_timeout_ms : limits_.idle_timeout_ms);
    bool started = !buffer.empty();
    if (started) deadline = Clock::now() + std::chrono::milliseconds(limits_.head_timeout_ms);
    std::size_t head_end = std::string::npos;
    ReadResult result = ReadResult::kData;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > limits_.max_head_bytes) break;
      result = ReadSome(fd, buffer, deadline, stopping_);
      if (result != ReadResult::kData) break;
      if (!started) {
        started = true;
        deadline = Clock::now() + std::chrono::milliseconds(limits_.head_timeout_ms);
      }
    }
    const auto begun = Clock::now();
    HttpRequest request;
    request.peer = peer;
    request.socket = fd;
    HttpResponse response;
    bool keep_alive = false;
    std::size_t content_length = 0;
    std::string message;
    int refusal = 0;
    if (head_end == std::string::npos || head_end + 4 > limits_.max_head_bytes) {
      if (result == ReadResult::kClosed || result == ReadResult::kStopped || (!started && result == ReadResult::kTimeout)) {
        break;
      }
      if (result == ReadResult::kTimeout) {
        refusal = 408;
        message = "The request head did not arrive in time.";
      } else {
        refusal = 431;
        message = "The request head is larger than " + std::to_string(limits_.max_head_bytes) + " bytes.";
      }
    } else {
      refusal = ParseRequestHead(std::string_view(buffer).substr(0, head_end), limits_, request, content_length, message);
      buffer.erase(0, head_end + 4);
    }
    if (refusal == 0) {
      const std::string connection = request.Header("Connection");
      keep_alive = request.version == "HTTP/1.1" ? !EqualsIgnoringCase(connection, "close")
                                                 : EqualsIgnoringCase(connection, "keep-alive");
      if (content_length > 0 && EqualsIgnoringCase(request.Header("Expect"), "100-continue") &&
          buffer.size() < content_length) {
        WriteAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", Clock::now() + std::chrono::milliseconds(limits_.write_timeout_ms),
                 stopping_);
      }
      const auto body_deadline = Clock::now() + std::chrono::milliseconds(limits_.body_timeout_ms);
      while (buffer.size() < content_length && result == ReadResult::kData) {
        result = ReadSome(fd, buffer, body_deadline, stopping_);
      }
      if (buffer.size() < content_length) {
        if (result != ReadResult::kTimeout) break;
        refusal = 408;
        message = "The request body did not arrive in time.";
      } else {
        request.body = buffer.substr(0, content_length);
        buffer.erase(0, content_length);
      }
    }
    if (refusal != 0) {
      response = ErrorResponse(refusal, message);
      keep_alive = false;
    } else {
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
    const bool sent = WriteAll(fd, Serialize(response, keep_alive, request.method == "HEAD"),
                               Clock::now() + std::chrono::milliseconds(limits_.write_timeout_ms), stopping_);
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
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  std::lock_guard<std::mutex> lock(mutex_);
  --open_connections_;
  changed_.notify_all();
}

}  // namespace quillcart::sandbox
