#pragma once

// A tiny HTTP server on 127.0.0.1 for client tests: it records the raw bytes
// of every request and plays one scripted behaviour per connection (the last
// behaviour repeats). All waits are bounded.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillcart::testing {

class RawHttpServer {
 public:
  enum class Behaviour {
    kAnswer,       // sends the scripted answer bytes, then closes
    kNeverAnswer,  // reads the request and keeps the connection open, silent
    kCloseAtOnce,  // reads the request and closes without a byte
  };

  // `answer` is the whole raw response (status line, headers, body).
  explicit RawHttpServer(std::string answer,
                         std::vector<Behaviour> script = {Behaviour::kAnswer});
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  // The raw bytes of each request received so far, in order.
  std::vector<std::string> requests() const;

  // A response with the given status line tail ("200 OK") and body.
  static std::string Response(const std::string& status, const std::string& body);

 private:
  void Serve();
  std::string ReadRequest(int fd);

  std::string answer_;
  std::vector<Behaviour> script_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> held_;  // connections kept open by kNeverAnswer
  std::thread thread_;
};

}  // namespace quillcart::testing
