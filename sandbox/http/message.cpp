/*
 * Helpers the sandbox server applies to each request: a case-insensitive header lookup, reason
 * phrases for status lines, a small HTML error page, and the head check that decides, before any
 * handler runs, whether to refuse and with which status. CheckRequestHead also splits the target
 * into path and query, so those fields are empty until it has run.
 */
#include "sandbox/http/message.h"

#include <algorithm>
#include <cctype>

#include "services/text_ops.h"

namespace quillcart::sandbox {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts to unsigned char keep bytes above 127 from reaching tolower as negative
           // values.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// A linear scan returning the first match, so a missing header and an empty one look the same.
std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (EqualsIgnoringCase(field, name)) return value;
  }
  return {};
}

const char* StatusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // Any code not listed gets the word "Status" in its status line.
    default: return "Status";
  }
}

HttpResponse ErrorResponse(int status, const std::string& message) {
  HttpResponse response;
  response.status = status;
  const std::string title = "Error " + std::to_string(status);
  // Only the message is escaped; the title is built from the number alone.
  response.body = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"windows-1252\"><title>" + title +
                  "</title></head>\n<body>\n<main>\n<h1>" + title + "</h1>\n<p>" + HtmlEscape(message) +
                  "</p>\n</main>\n</body></html>\n";
  // Allow names the three methods CheckRequestHead lets through.
  if (status == 405) response.headers.emplace_back("Allow", "GET, HEAD, POST");
  return response;
}

int CheckRequestHead(HttpRequest& request, const HttpLimits& limits, std::string& message) {
  // The version is checked first: "HTTP/2.0" gets 505, while a line ending in "FOO" gets 400.
  if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") {
    message = "Only HTTP/1.0 and HTTP/1.1 are spoken here.";
    return request.version.rfind("HTTP/", 0) == 0 ? 505 : 400;
  }
  if (request.target.empty() || request.target.front() != '/' ||
      std::any_of(request.target.begin(), request.target.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 32 || c == 127; })) {
    message = "The request target is not a path.";
    return 400;
  }
  const std::size_t mark = request.target.find('?');
  // "/cart?id=3" gives path "/cart" and query "id=3"; with no "?", substr(0, npos) keeps the whole
  // target.
  request.path = request.target.substr(0, mark);
  request.query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
  if (request.headers.size() > limits.max_header_count) {
    message = "The request has more than " + std::to_string(limits.max_header_count) + " header lines.";
    return 431;
  }
  std::size_t hosts = 0;
  for (const auto& [name, value] : request.headers) {
    if (EqualsIgnoringCase(name, "Host")) ++hosts;
    // Any Transfer-Encoding line refuses at once, before the Host count is judged.
    if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
      message = "Bodies must come with a Content-Length.";
      return 411;
    }
  }
  // HTTP/1.0 passes with any number of Host lines.
  if (request.version == "HTTP/1.1" && hosts != 1) {
    message = "An HTTP/1.1 request needs exactly one Host header.";
    return 400;
  }
  // The method comes last, so a bad method with a missing Host gets 400, not 405.
  if (request.method != "GET" && request.method != "HEAD" && request.method != "POST") {
    message = request.method + " is not answered here: use GET or POST.";
    return 405;
  }
  return 0;
}

}  // namespace quillcart::sandbox
