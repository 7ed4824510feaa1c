#pragma once

// A small HTTP/1.1 server for the sandbox: loopback only, one thread per
// connection, every read bounded in size and time, and a stop that always
// ends it within a second or two. It knows nothing of the shop: a handler
// answers each request. The protocol itself is Boost.Beast's, kept inside
// server.cpp.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "sandbox/http/message.h"

namespace quillcart::sandbox {

class HttpServer {
 public:
  // Called on the connection's thread, one request at a time per
  // connection but for many connections at once. An exception it throws is
  // answered with 500.
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // One line per request, for the log; called from any connection thread.
  using Logger = std::function<void(const std::string&)>;

  HttpServer(HttpLimits limits, Handler handler, Logger logger);
  // Stops, and joins every connection thread: nothing of the server runs
  // after it.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on 127.0.0.1:`port` (0 picks a free one). False with `error`
  // ("port in use" when another program holds it).
  bool Listen(int port, std::string& error);
  int port() const { return port_; }

  // Serves until Stop. Returns once every connection has ended, or one and a
  // half seconds after Stop at the latest; `false` then tells that some were
  // still open (the destructor waits for them).
  bool Run();
  // May come from any thread, before or during Run.
  void Stop();
  bool stopping() const { return stopping_.load(); }
  // Waits `ms` milliseconds or until Stop; true when stopping.
  bool WaitForStop(long ms);
  // Connections being served now.
  std::size_t open_connections() const;

 private:
  struct Connection;

  void Serve(Connection& connection);
  void Hang(int fd);
  // Makes room for one more connection, closing the one that has waited
  // longest for its request when the limit is reached. False when there is
  // none to close (every connection is being answered).
  bool MakeRoom();
  // Joins the threads of ended connections (all of them with `all`,
  // waiting for those still running).
  void Reap(bool all);

  HttpLimits limits_;
  Handler handler_;
  Logger logger_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;  // guards the connections and their fields
  std::condition_variable changed_;
  std::list<std::unique_ptr<Connection>> connections_;
  std::size_t open_connections_ = 0;
};

}  // namespace quillcart::sandbox
