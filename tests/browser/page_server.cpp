/*
 * Serves files from one folder over HTTP on the loopback address, on a port the kernel picks. The
 * constructor binds and listens, then starts a thread running Serve, which polls the listener and
 * gives each accepted socket its own thread running Answer. Answer reads the request head, maps
 * "GET /name" to a file in folder_ and writes a single response with Content-Length and
 * Connection: close. The atomic stop_ is the only signal shared by all threads: the destructor
 * sets it, and then joins the accept thread before the connection threads.
 */
#include "tests/browser/page_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace quillcart::testing {
namespace {

// Poll timeout for both loops, so Serve and Answer notice stop_ within about 20 ms.
constexpr int kPollMs = 20;
// Per-connection deadline: a socket with no complete head after 5 s is closed unanswered.
constexpr auto kRequestWait = std::chrono::seconds(5);
// Cap on the bytes read for a head. Past it, reading stops and the head is parsed as far as it
// got.
constexpr std::size_t kMaxHead = 64 * 1024;

// send may write only part of the buffer, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE. On error the rest is dropped silently.
void SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Plain file names only: no folders, nothing hidden.
bool IsPageName(const std::string& name) {
  // The leading-dot test rejects ".", ".." and hidden files. '/' is not in the allowed set, so a
  // name can never reach outside folder_.
  if (name.empty() || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// The port is left 0 in address so the kernel picks a free one, and getsockname reads it back. Any
// failing step returns with port_ still 0 and no thread started.
PageServer::PageServer(std::string folder) : folder_(std::move(folder)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 64) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  // Started only after port_ is set, so Serve runs on a listening socket.
  thread_ = std::thread([this] { Serve(); });
}

// Setting stop_ first lets both poll loops exit. The accept thread is joined before connections_
// is walked, so no thread is added during the walk. The listener closes last.
PageServer::~PageServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (std::thread& connection : connections_) connection.join();
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

std::string PageServer::Url(const std::string& name) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

void PageServer::Serve() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // Both a timeout and an error loop back to recheck stop_.
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // A browser opens spare connections that may never send a byte.
    std::lock_guard<std::mutex> lock(mutex_);
    // One thread per socket keeps a silent socket, which may wait up to kRequestWait, from holding
    // up the others. The threads are kept and joined in the destructor, not detached.
    connections_.emplace_back([this, fd] {
      Answer(fd);
      ::close(fd);
    });
  }
}

void PageServer::Answer(int fd) {
  std::string head;
  const auto until = std::chrono::steady_clock::now() + kRequestWait;
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead && !stop_ &&
         std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // The peer closed or failed before a full head arrived, so no answer is written.
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  // Anything but a GET of a path starting with "/" gets no response, and the caller closes the
  // socket.
  if (head.rfind("GET /", 0) != 0) return;
  // The name runs to the first space or '?', so "GET /a.html?x=1 HTTP/1.1" gives "a.html". "GET /
  // HTTP/1.1" gives "", which IsPageName rejects.
  const std::string name = head.substr(5, head.find_first_of(" ?", 5) - 5);
  std::string body;
  std::string status = "404 Not Found";
  if (IsPageName(name)) {
    // Binary mode keeps the bytes unchanged, so Content-Length equals the file size.
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      body = text.str();
      status = "200 OK";
    }
  }
  // A 404 still sends a full response, with an empty body and Content-Length 0.
  SendAll(fd, "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=windows-1252\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

}  // namespace quillcart::testing
