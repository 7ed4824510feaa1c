/*
 * A small blocking HTTP/1.1 client for tests on a loopback TCP socket. A connection connects when
 * built. Send writes the whole request, and Receive buffers bytes until a full head and
 * Content-Length body are there, keeping any surplus for the next answer on the same socket.
 * ClosedByServer waits for the peer to close. Exchange and PostRequest cover one-shot posts.
 * Failures give a default HttpAnswer, and fd_ of -1 marks the connection unusable.
 */
#include "tests/support/http_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>

namespace quillcart::testing {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string HttpAnswer::Header(std::string_view name) const {
  // Header names are matched without regard to case. Searching for a CRLF before the name means
  // the status line can never match. Leading spaces are skipped, and the value runs to the next
  // CRLF. A missing header gives an empty string.
  const std::string lower = Lower(head);
  const std::string wanted = "\r\n" + Lower(name) + ":";
  const std::size_t at = lower.find(wanted);
  if (at == std::string::npos) return {};
  std::size_t start = at + wanted.size();
  while (start < head.size() && head[start] == ' ') ++start;
  return head.substr(start, head.find("\r\n", start) - start);
}

HttpConnection::HttpConnection(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // A socket or connect failure leaves fd_ at -1, so Send, Receive and ClosedByServer all fail at
  // once.
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

HttpConnection::~HttpConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool HttpConnection::Send(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE. The loop covers
    // partial sends.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return fd_ >= 0;
}

HttpAnswer HttpConnection::Receive(int timeout_ms) {
  HttpAnswer answer;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (fd_ >= 0) {
    // buffer_ may already hold bytes left over from the previous answer on this connection.
    const std::size_t head_end = buffer_.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      // The head keeps the CRLF of its last header, so Header can find where that value ends.
      answer.head = buffer_.substr(0, head_end + 2);
      const std::string length = answer.Header("Content-Length");
      // Without Content-Length, the body is taken as empty.
      const std::size_t body_length = length.empty() ? 0 : std::stoul(length);
      if (buffer_.size() >= head_end + 4 + body_length) {
        answer.body = buffer_.substr(head_end + 4, body_length);
        buffer_.erase(0, head_end + 4 + body_length);
        // The status is read from the characters after the 9-byte "HTTP/1.1 " prefix, so "HTTP/1.1
        // 200 OK" gives 200. A head of 12 characters or fewer gives 0.
        answer.status = answer.head.size() > 12 ? std::atoi(answer.head.c_str() + 9) : 0;
        // An interim answer is not the answer.
        if (answer.status == 100) return Receive(timeout_ms);
        return answer;
      }
    }
    // The time left is recomputed on each pass, so the total wait stays within timeout_ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
  // A timeout, a poll failure or a close before the answer is complete all give a default answer.
  return HttpAnswer{};
}

// Data that arrives is read and discarded without being added to buffer_. Only a recv returning 0
// or an error counts as closed; a timeout returns false.
bool HttpConnection::ClosedByServer(int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (fd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return true;
  }
  return true;
}

// A fresh connection for one request; it is closed when the function returns.
HttpAnswer Exchange(int port, std::string_view request, int timeout_ms) {
  HttpConnection connection(port);
  if (!connection.Send(request)) return {};
  return connection.Receive(timeout_ms);
}

std::string PostRequest(const std::string& path, const std::string& body, const std::string& cookie) {
  std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n";
  if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
  return request + "\r\n" + body;
}

}  // namespace quillcart::testing
