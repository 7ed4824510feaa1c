// Bytes as the sandbox reads them from a connection: the head up to the
// blank line, then the body its Content-Length gives. A head taken names a
// method the server answers, a target that is a path with its query split
// off, and a length within the limit; a refused one says why.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sandbox/http/server.h"

namespace sb = quillcart::sandbox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  sb::HttpLimits limits;
  limits.max_body = 4096;
  limits.max_header_count = 20;
  const std::size_t head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string_view::npos) return 0;

  sb::HttpRequest request;
  std::size_t length = 0;
  std::string message;
  const int status = sb::ParseRequestHead(bytes.substr(0, head_end), limits, request, length, message);
  if (status != 0) {
    if (message.empty() || sb::ErrorResponse(status, message).status != status) std::abort();
    return 0;
  }
  if (request.method != "GET" && request.method != "HEAD" && request.method != "POST") std::abort();
  if (request.version != "HTTP/1.0" && request.version != "HTTP/1.1") std::abort();
  if (request.target.empty() || request.target[0] != '/' || request.path.find('?') != std::string::npos) std::abort();
  if (request.target != (request.target.find('?') == std::string::npos ? request.path
                                                                         : request.path + "?" + request.query)) {
    std::abort();
  }
  if (request.headers.size() > limits.max_header_count || length > limits.max_body) std::abort();
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || name.find_first_of(" :\r\n") != std::string::npos || value.find("\r\n") != std::string::npos)
      std::abort();
  }
  // Header names are found in any letter case.
  if (!request.headers.empty()) {
    std::string shouted = request.headers.front().first;
    for (char& c : shouted) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (request.Header(shouted) != request.headers.front().second) std::abort();
  }
  request.body = std::string(bytes.substr(head_end + 4, length));
  return 0;
}
