#pragma once

// Serves the pages of one folder on 127.0.0.1 for a browser under test, so
// that the pages and the sandbox (another port of the same host) are one
// site and the shop's cart cookie travels between them. GET only; a name
// outside the folder, or one that is not there, is answered 404.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillcart::testing {

class PageServer {
 public:
  explicit PageServer(std::string folder);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // 0 when it could not listen.
  int port() const { return port_; }
  std::string Url(const std::string& name) const;

 private:
  void Serve();
  void Answer(int fd);

  std::string folder_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

}  // namespace quillcart::testing
