#pragma once

// One HTTP request as the server hands it to its handler, the handler's
// answer, and the bounds the server keeps. Nothing here knows the shop.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillcart::sandbox {

struct HttpRequest {
  std::string method;   // GET, HEAD or POST: others are refused before a handler sees them
  std::string target;   // as received: path and query
  std::string path;     // before "?"
  std::string query;    // after "?", undecoded
  std::string version;  // "HTTP/1.0" or "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string peer;  // address:port of the client
  int socket = -1;   // the connection, for a handler that drops or holds it

  // The first header named `name` (letter case ignored), or the empty text.
  std::string Header(std::string_view name) const;
};

struct HttpResponse {
  enum class Disposal {
    kSend,  // the answer below
    kDrop,  // close the connection without an answer
    kHang,  // hold the connection unanswered until the client or the server goes
  };
  int status = 200;
  std::string content_type = "text/html; charset=windows-1252";
  std::vector<std::pair<std::string, std::string>> headers;  // more header lines
  std::string body;
  Disposal disposal = Disposal::kSend;
};

struct HttpLimits {
  std::size_t max_body = 8u * 1024 * 1024;
  std::size_t max_head_bytes = 64u * 1024;  // request line and headers together
  std::size_t max_header_count = 100;
  int head_timeout_ms = 10000;  // from the first byte of a request to the end of its head
  int body_timeout_ms = 60000;  // for the whole body
  int idle_timeout_ms = 5000;   // a kept-alive connection between requests
  int write_timeout_ms = 60000;
  int hang_limit_ms = 600000;
  // Connections served at once, a thread each. A new one beyond it closes
  // the connection that has waited longest for its request to arrive; when
  // every connection is being answered it waits a moment for one to end,
  // then gets 503.
  std::size_t max_connections = 512;
};

// One status line's words.
const char* StatusText(int status);

// What the server answers on its own (refusals, limits): a small page.
HttpResponse ErrorResponse(int status, const std::string& message);

// What the server checks in a parsed head before a handler sees it: the
// version ("HTTP/1.0" or "HTTP/1.1", else 505), a target that is a path
// (split into path and query here), the number of header lines (431), one
// Host for HTTP/1.1, no Transfer-Encoding (411) and the method (405). 0 when
// the request may go on, else the status to answer with `message`.
int CheckRequestHead(HttpRequest& request, const HttpLimits& limits, std::string& message);

}  // namespace quillcart::sandbox
