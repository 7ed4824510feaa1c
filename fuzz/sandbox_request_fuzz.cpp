// A request head as the server hands it over once Beast has parsed it, made
// from any bytes (request line, then "name: value" lines): the server's own
// checks take it or say why not. A head taken names a method the server
// answers, a target that is a path with its query split off, and few
// enough header lines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sandbox/http/message.h"

namespace sb = quillcart::sandbox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t head_end = bytes.find("\r\n\r\n");
  if (head_end != std::string_view::npos) bytes = bytes.substr(0, head_end);
  sb::HttpLimits limits;
  limits.max_header_count = 20;

  sb::HttpRequest request;
  std::size_t line_end = bytes.find("\r\n");
  const std::string_view line = bytes.substr(0, line_end);
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return 0;
  request.method = std::string(line.substr(0, first));
  request.target = std::string(line.substr(first + 1, second - first - 1));
  request.version = std::string(line.substr(second + 1));
  while (line_end != std::string_view::npos) {
    const std::size_t start = line_end + 2;
    line_end = bytes.find("\r\n", start);
    const std::string_view header = bytes.substr(start, line_end == std::string_view::npos ? line_end : line_end - start);
    const std::size_t colon = header.find(':');
    if (colon == std::string_view::npos) continue;
    request.headers.emplace_back(std::string(header.substr(0, colon)), std::string(header.substr(colon + 1)));
  }

  std::string message;
  const int status = sb::CheckRequestHead(request, limits, message);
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
  if (request.headers.size() > limits.max_header_count) std::abort();
  // Header names are found in any letter case.
  if (!request.headers.empty()) {
    std::string shouted = request.headers.front().first;
    for (char& c : shouted) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (request.Header(shouted) != request.headers.front().second) std::abort();
  }
  return 0;
}
