#pragma once

// One client connection to a server on 127.0.0.1 that sends raw bytes and
// reads answers by their Content-Length, for tests of a server's HTTP.
// Every read is bounded in time.

#include <string>
#include <string_view>

namespace quillcart::testing {

struct HttpAnswer {
  int status = 0;  // 0 when no whole answer came
  std::string head;
  std::string body;
  // The first header line named `name` (letter case ignored), or "".
  std::string Header(std::string_view name) const;
};

class HttpConnection {
 public:
  explicit HttpConnection(int port);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool Send(std::string_view bytes);
  // The next answer, waiting up to `timeout_ms`.
  HttpAnswer Receive(int timeout_ms = 5000);
  // True when the server closed the connection within `timeout_ms`.
  bool ClosedByServer(int timeout_ms);

 private:
  int fd_ = -1;
  std::string buffer_;
};

// One request on a new connection.
HttpAnswer Exchange(int port, std::string_view request, int timeout_ms = 5000);

// A form post to `path` with the usual headers; `cookie` may be empty.
std::string PostRequest(const std::string& path, const std::string& body, const std::string& cookie = {});

}  // namespace quillcart::testing
