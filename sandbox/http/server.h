#pragma once

// A small HTTP/1.1 server for the sandbox: loopback only, one thread per
// connection, every read bounded in size and time, and a stop that always
// ends it within a second or two. It knows nothing of the shop: a handler
// answers each request.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sandbox/http/message.h"

namespace quillcart::sandbox {

// The head of one request ("GET / HTTP/1.1\r\nHost: x\r\n\r\n" without the
// final blank line): fills method, target, path, query, version and headers;
// on a fault returns the status to answer (400, 405, 411, 431, 505) with
// `message`, else 0. Content-Length is checked here; `content_length` is set.
int ParseRequestHead(std::string_view head, const HttpLimits& limits, HttpRequest& request,
                     std::size_t& content_length, std::string& message);

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // One line per request, for the log.
  using Logger = std::function<void(const std::string&)>;

  HttpServer(HttpLimits limits, Handler handler, Logger logger);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on 127.0.0.1:`port` (0 picks a free one). False with `error`
  // ("port in use" when another program holds it).
  bool Listen(int port, std::string& error);
  int port() const { return port_; }

  // Serves until Stop. Returns once every connection has ended, or one and a
  // half seconds after Stop at the latest; `false` then tells that some were
  // still open.
  bool Run();
  // May come from any thread, before or during Run.
  void Stop();
  bool stopping() const { return stopping_.load(); }
  // Waits `ms` milliseconds or until Stop; true when stopping.
  bool WaitForStop(long ms);

 private:
  void Serve(int fd, std::string peer);
  void Hang(int fd);

  HttpLimits limits_;
  Handler handler_;
  Logger logger_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t open_connections_ = 0;
};

}  // namespace quillcart::sandbox
