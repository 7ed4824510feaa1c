/*
 * Runs a loopback listener on its own thread. The thread accepts one connection at a time, reads
 * the request up to the length its head announces, and stores the bytes under the mutex. It then
 * answers, holds or drops the connection, as the script says for that connection's index. The
 * constructor binds a free port and starts the thread. The destructor sets stop_, joins the
 * thread, and only then closes the held sockets and the listener.
 */
#include "tests/support/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace quillcart::testing {
namespace {

// Short polls let each loop notice stop_ within about 20 ms.
constexpr int kPollMs = 20;
constexpr auto kRequestWait = std::chrono::seconds(5);

bool SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // With MSG_NOSIGNAL, a closed peer makes send return an error instead of raising SIGPIPE. Any
    // error or zero-byte send gives false.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

RawHttpServer::RawHttpServer(std::string answer, std::vector<Behaviour> script)
    : answer_(std::move(answer)), script_(std::move(script)) {
  // An empty script still answers every connection.
  if (script_.empty()) script_.push_back(Behaviour::kAnswer);
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 16) != 0) {
    // If the server cannot listen, the whole test process aborts.
    std::abort();
  }
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // The thread starts last, so Serve sees every field already set.
  thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
  stop_ = true;
  thread_.join();
  // Held connections stay open until this point, after the join, so a client sees silence without
  // a close for the server's whole life.
  for (int fd : held_) ::close(fd);
  ::close(listen_fd_);
}

std::vector<std::string> RawHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::string RawHttpServer::Response(const std::string& status, const std::string& body) {
  return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Reads the head and as much body as Content-Length announces.
std::string RawHttpServer::ReadRequest(int fd) {
  std::string data;
  // A request gets at most five seconds in total, however slowly its bytes arrive.
  const auto until = std::chrono::steady_clock::now() + kRequestWait;
  std::size_t wanted = std::string::npos;
  while (!stop_ && std::chrono::steady_clock::now() < until) {
    if (wanted == std::string::npos) {
      std::size_t head_end = data.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        std::size_t body_length = 0;
        std::string head = data.substr(0, head_end);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t at = head.find("\r\ncontent-length:");
        // 17 is the length of "\r\ncontent-length:", and strtoul skips the spaces after the colon.
        // For example, "content-length: 12" with the head ending at offset 100 gives wanted = 100
        // + 4 + 12 = 116.
        if (at != std::string::npos) body_length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
        wanted = head_end + 4 + body_length;
      }
    }
    // Any bytes beyond wanted that came in the same read stay in the returned data.
    if (wanted != std::string::npos && data.size() >= wanted) break;
    // A TLS handshake never becomes an HTTP head; its first bytes suffice.
    if (!data.empty() && static_cast<unsigned char>(data[0]) == 0x16) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    char buffer[65536];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // A peer close or a receive error returns whatever has arrived.
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

void RawHttpServer::Serve() {
  std::size_t connection = 0;
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    // Reading on the accept thread serves connections strictly one after another. A request cut
    // short by the deadline is still recorded and still gets its scripted behaviour.
    std::string request = ReadRequest(fd);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    // The index clamps to the last entry. For example, the script {kCloseAtOnce, kAnswer} drops
    // connection 0 and answers connections 1, 2 and every later one.
    Behaviour behaviour = script_[std::min(connection, script_.size() - 1)];
    ++connection;
    switch (behaviour) {
      case Behaviour::kAnswer:
        SendAll(fd, answer_);
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
        break;
      case Behaviour::kNeverAnswer:
        held_.push_back(fd);
        break;
      case Behaviour::kCloseAtOnce:
        ::close(fd);
        break;
    }
  }
}

}  // namespace quillcart::testing
