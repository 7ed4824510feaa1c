#include "services/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace quillcart {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Removes the first occurrence of `what` (letter case ignored) from `text`.
void RemoveFirstIgnoreCase(std::string& text, std::string_view what) {
  std::size_t at = Lower(text).find(what);
  if (at != std::string::npos) text.erase(at, what.size());
}

// ---- the log ----

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A field name as the service reads it: "+" a space, "%xx" one byte.
std::string DecodedName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '+') {
      out += ' ';
    } else if (name[i] == '%' && i + 2 < name.size() && HexValue(name[i + 1]) >= 0 &&
               HexValue(name[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

bool IsSecretName(std::string_view name) {
  std::string bare = Lower(DecodedName(name));
  while (!bare.empty() && (bare.back() == '*' || bare.back() == ' ')) bare.pop_back();
  return std::any_of(std::begin(kSecretFieldNames), std::end(kSecretFieldNames),
                     [&](const char* secret) { return bare == secret; });
}

std::mutex log_mutex;
LogClock log_clock;

// Opens the log for appending, owner-only (see WriteLog).
std::FILE* OpenLog() {
  const int fd = ::open(kLogFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  if ((status.st_mode & 077) != 0 && status.st_uid == ::geteuid()) ::fchmod(fd, status.st_mode & 0700);
  std::FILE* file = ::fdopen(fd, "a");
  if (!file) ::close(fd);
  return file;
}

std::tm SystemLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// ---- connection routing ----

std::mutex route_mutex;
std::optional<std::string> route;  // set by SetConnectRoute; else the environment

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsLoopback(std::string_view address) {
  if (address == "localhost" || address == "[::1]") return true;
  if (address.substr(0, 4) != "127.") return false;
  int parts = 0;
  std::size_t start = 0;
  while (start <= address.size()) {
    std::size_t dot = address.find('.', start);
    std::string_view part = address.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!AllDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

// "HOST:PORT:ADDRESS:TO-PORT" with a loopback ADDRESS.
bool ValidRoute(std::string_view rule) {
  std::size_t first = rule.find(':');
  if (first == std::string_view::npos) return false;
  std::size_t second = rule.find(':', first + 1);
  std::size_t last = rule.rfind(':');
  if (second == std::string_view::npos || last <= second) return false;
  std::string_view port = rule.substr(first + 1, second - first - 1);
  std::string_view address = rule.substr(second + 1, last - second - 1);
  std::string_view to_port = rule.substr(last + 1);
  return (port.empty() || AllDigits(port)) && AllDigits(to_port) && IsLoopback(address);
}

std::string CurrentRoute() {
  std::lock_guard<std::mutex> lock(route_mutex);
  if (route) return *route;
  const char* from_environment = std::getenv("QUILLCART_CONNECT_TO");
  if (from_environment && ValidRoute(from_environment)) return from_environment;
  return {};
}

// ---- one attempt ----

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A host text the resolver could take: a name or address of letters, digits,
// ".", "-" and "_", or a bracketed IPv6 address. Anything else (a ":port"
// suffix, a user name, a query) is a name that cannot be resolved.
bool ResolvableHost(const std::string& host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
  }
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
  });
}

struct Transfer {
  std::string* answer = nullptr;
  std::size_t received = 0;      // answer bytes seen, dropped ones included
  bool nul_in_stretch = false;   // the current stretch has met its NUL
  long status = 0;               // status of the answer whose headers are arriving
  bool location = false;         // that answer names a redirect target
  bool headers_done = false;     // the final answer's headers have arrived
};

// Keeps the bytes of each 524,288-byte stretch up to its first NUL.
std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  std::size_t at = 0;
  while (at < length) {
    const std::size_t into = transfer->received % kAnswerChunkBytes;
    if (into == 0) transfer->nul_in_stretch = false;
    const std::size_t take = std::min(kAnswerChunkBytes - into, length - at);
    if (!transfer->nul_in_stretch) {
      const void* nul = std::memchr(data + at, 0, take);
      const std::size_t keep = nul ? static_cast<const char*>(nul) - (data + at) : take;
      transfer->answer->append(data + at, keep);
      transfer->nul_in_stretch = nul != nullptr;
    }
    transfer->received += take;
    at += take;
  }
  return length;
}

// Follows the header blocks to learn when the send is over: the final
// answer's headers have arrived (not a 1xx, not a redirect being followed).
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  std::string_view line(data, length);
  if (line.substr(0, 5) == "HTTP/") {
    transfer->headers_done = false;
    transfer->location = false;
    std::size_t space = line.find(' ');
    transfer->status = space == std::string_view::npos
                           ? 0
                           : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
  } else if (line == "\r\n" || line == "\n") {
    const bool informational = transfer->status >= 100 && transfer->status < 200;
    const bool redirect = transfer->status >= 300 && transfer->status < 400 && transfer->location;
    if (!informational && !redirect) transfer->headers_done = true;
  } else if (Lower(line.substr(0, 9)) == "location:") {
    transfer->location = true;
  }
  return length;
}

struct CurlEasy {
  CURL* handle = curl_easy_init();
  curl_slist* headers = nullptr;
  ~CurlEasy() {
    curl_slist_free_all(headers);
    if (handle) curl_easy_cleanup(handle);
  }
};

struct CurlMulti {
  CURLM* handle = curl_multi_init();
  ~CurlMulti() {
    if (handle) curl_multi_cleanup(handle);
  }
};

// "HOST port N", and where a connect route sends it.
std::string ConnectionName(const UrlParts& parts, const std::string& rule) {
  std::string name = parts.host + " port " + std::to_string(parts.port);
  const std::size_t first = rule.find(':');
  const std::size_t second = first == std::string::npos ? first : rule.find(':', first + 1);
  if (second == std::string::npos) return name;
  const std::string host = rule.substr(0, first);
  const std::string port = rule.substr(first + 1, second - first - 1);
  if ((host.empty() || Lower(host) == Lower(parts.host)) && (port.empty() || port == std::to_string(parts.port))) {
    const std::size_t last = rule.rfind(':');
    name += " (routed to " + rule.substr(second + 1, last - second - 1) + " port " + rule.substr(last + 1) + ")";
  }
  return name;
}

// One attempt; true when the answer was read to its end. On failure
// `failure` says why in the merchant's words.
bool Attempt(const UrlParts& parts, const std::string& body, std::string& answer,
             int timeout_seconds, long& status, std::string& failure) {
  status = 0;
  CurlEasy easy;
  CurlMulti multi;
  if (!easy.handle || !multi.handle) {
    WriteLog("ERROR - InternetOpen (%d)\n", kInternetInternalError);
    failure = "the connection could not be prepared";
    return false;
  }
  if (!ResolvableHost(parts.host)) {
    WriteLog("ERROR - InternetConnect (%d)\n", kInternetNameNotResolved);
    failure = "the host \"" + parts.host + "\" is no name that can be looked up";
    return false;
  }

  const std::string url = std::string(parts.secure ? "https://" : "http://") + parts.host +
                          (parts.object_path.empty() ? "/" : parts.object_path);
  CURL* curl = easy.handle;
  if (curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) != CURLE_OK) {
    WriteLog("ERROR - HttpOpenRequest (%d)\n", kInternetInvalidUrl);
    failure = "the address is not valid";
    return false;
  }
  char error_words[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_words);
  // WinINet merges the accepted types into one Accept header; the explicit
  // "*/*" joins that list, so one Accept header carries both.
  const std::string accept = std::string("Accept: ") + kAcceptedTypes + ", */*";
  for (const char* line : {"Content-Type: application/x-www-form-urlencoded", accept.c_str(),
                           "CONNECTION:Keep-Alive", "Cache-Control: no-cache", "Pragma: no-cache"}) {
    easy.headers = curl_slist_append(easy.headers, line);
  }
  const long timeout_ms = std::max(1, timeout_seconds) * 1000L;
  // The object path goes out as given: "..", "." and escapes are the
  // service's to read, not the client's to fold away.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, easy.headers);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  // Once the answer arrives, a server that stops sending fails the read
  // instead of holding the caller for ever.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, timeout_ms / 1000));
  if (body.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_slist* routes = nullptr;
  const std::string rule = CurrentRoute();
  if (!rule.empty()) {
    routes = curl_slist_append(nullptr, rule.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, routes);
  }
  Transfer transfer;
  transfer.answer = &answer;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);

  // The send runs until the answer's headers arrive or the time is up; then
  // the transfer is abandoned and its connection closed.
  curl_multi_add_handle(multi.handle, curl);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false;
  int running = 1;
  CURLcode result = CURLE_OK;
  while (running) {
    if (curl_multi_perform(multi.handle, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (!running) break;
    int wait_ms = 1000;
    if (!transfer.headers_done) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) {
        timed_out = true;
        break;
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
      wait_ms = static_cast<int>(std::min<long long>(left, wait_ms));
    }
    curl_multi_poll(multi.handle, nullptr, 0, wait_ms, nullptr);
  }
  if (!timed_out && !running) {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.handle, &queued)) {
      if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
  }
  curl_multi_remove_handle(multi.handle, curl);
  curl_slist_free_all(routes);

  const std::string connection = ConnectionName(parts, rule);
  if (timed_out || (result == CURLE_OPERATION_TIMEDOUT && !transfer.headers_done)) {
    WriteLog("Error - HttpSendRequest (12002-a)\n");
    const long seconds = timeout_ms / 1000;
    failure = connection + " did not answer within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    return false;
  }
  if (result == CURLE_OK) {
    status = transfer.status;
    return true;
  }
  const std::string words = *error_words ? error_words : curl_easy_strerror(result);
  if (transfer.headers_done) {  // the read failed: not logged
    failure = "the answer of " + connection + " broke off (" + words + ")";
    return false;
  }
  switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      WriteLog("ERROR - InternetConnect (%d)\n", WinInetError(result));
      failure = "the host " + parts.host + " could not be found";
      break;
    case CURLE_COULDNT_CONNECT: {
      WriteLog("ERROR - InternetConnect (%d)\n", WinInetError(result));
      long os_error = 0;
      curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error);
      failure = os_error == ECONNREFUSED ? "the connection to " + connection + " was refused"
                                         : connection + " could not be reached (" + words + ")";
      break;
    }
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      WriteLog("ERROR - HttpOpenRequest (%d)\n", WinInetError(result));
      failure = "the address is not valid (" + words + ")";
      break;
    default:
      WriteLog("Error - HttpSendRequest (12002-c)\n");
      failure = "the exchange with " + connection + " failed (" + words + ")";
      break;
  }
  return false;
}

}  // namespace

UrlParts SplitUrl(const std::string& url) {
  UrlParts parts;
  parts.secure = Lower(url).find("https://") != std::string::npos;
  parts.port = parts.secure ? 443 : 80;
  std::string host = url;
  RemoveFirstIgnoreCase(host, "http://");
  RemoveFirstIgnoreCase(host, "https://");
  const std::size_t slash = host.find('/');
  if (slash != std::string::npos && slash >= 1) {
    parts.object_path = host.substr(slash);
    host.erase(slash);
  }
  parts.host = host;
  return parts;
}

bool HttpPost(const std::string& url, const std::string& body, std::string& answer,
              int timeout_seconds, int attempts, long* status, std::string* failure) {
  answer.clear();
  long answered = 0;
  std::string why;
  InitCurlOnce();
  const UrlParts parts = SplitUrl(url);
  bool done = false;
  int count = 0;
  do {
    answer.clear();
    why.clear();
    done = Attempt(parts, body, answer, timeout_seconds, answered, why);
    if (!done) answer.clear();
    if (count >= 1) {
      WriteLog("HttpPost Retry (url=%s, post=%s)\n", MaskUrlSecrets(url).c_str(), MaskSecrets(body).c_str());
    }
    ++count;
  } while (!done && count < attempts);
  if (status) *status = done ? answered : 0;
  if (failure) *failure = done ? std::string() : why;
  return done;
}

namespace {

// The words of an answer page: tags and entities dropped, blanks folded,
// cut after `limit` characters.
std::string AnswerWords(const std::string& answer, std::size_t limit) {
  std::string words;
  bool in_tag = false;
  bool blank = false;
  for (std::size_t i = 0; i < answer.size() && words.size() < limit; ++i) {
    const char c = answer[i];
    if (c == '<') {
      in_tag = true;
      blank = true;
    } else if (c == '>') {
      in_tag = false;
    } else if (!in_tag) {
      std::string shown(1, c);
      const std::size_t end = c == '&' ? answer.find(';', i) : std::string::npos;
      if (end != std::string::npos && end - i <= 8) {
        const std::string entity = answer.substr(i, end - i + 1);
        shown = entity == "&amp;"    ? "&"
                : entity == "&lt;"   ? "<"
                : entity == "&gt;"   ? ">"
                : entity == "&quot;" ? "\""
                                     : " ";
        i = end;
      }
      if (static_cast<unsigned char>(shown[0]) <= ' ') {
        blank = true;
      } else {
        if (blank && !words.empty()) words += ' ';
        blank = false;
        words += shown;
      }
    }
  }
  if (words.size() >= limit) words += "...";
  return words;
}

}  // namespace

std::string WithPostCause(const std::string& message, const std::string& url, long status,
                          const std::string& failure, const std::string& answer) {
  std::string cause;
  if (!failure.empty()) {
    cause = "What happened: " + failure + ".";
  } else if (answer.find(kIncorrectLoginAnswer) != std::string::npos) {
    cause = std::string("The service answered \"") + kIncorrectLoginAnswer + "\"";
  } else if (IsErrorStatus(status)) {
    const std::string words = AnswerWords(answer, 160);
    cause = "The service answered with HTTP status " + std::to_string(status) + "." +
            (words.empty() ? "" : "  Its page says: \"" + words + "\"");
  } else if (answer.empty()) {
    cause = "The service's answer was empty.";
  } else {
    cause = "The service answered: \"" + AnswerWords(answer, 160) + "\"";
  }
  return message + "\n\n" + cause + "\nAddress: " + MaskUrlSecrets(url);
}

std::string WithErrorStatus(const std::string& message, long status) {
  if (!IsErrorStatus(status)) return message;
  return message + "  The service answered with HTTP status " + std::to_string(status) + ".";
}

std::string UrlEncode(const std::string& text) {
  static constexpr std::string_view kKept =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz*@._-0123456789$!'()";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (kKept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string LogTimeStamp(const std::tm& local) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int hour = ((local.tm_hour % 24) + 24) % 24;
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%.3s %.3s %02d %02d:%02d:%02d %s\t",
                kDays[((local.tm_wday % 7) + 7) % 7], kMonths[((local.tm_mon % 12) + 12) % 12],
                local.tm_mday, hour12, local.tm_min, local.tm_sec, hour < 12 ? "AM" : "PM");
  return stamp;
}

void SetLogClock(LogClock clock) {
  std::lock_guard<std::mutex> lock(log_mutex);
  log_clock = std::move(clock);
}

void WriteLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> message(length > 0 ? length + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(message.data(), message.size(), format, args);
  va_end(args);

  std::lock_guard<std::mutex> lock(log_mutex);
  std::FILE* file = OpenLog();
  if (!file) return;
  const std::string stamp = LogTimeStamp(log_clock ? log_clock() : SystemLocalTime());
  std::fwrite(stamp.data(), 1, stamp.size(), file);
  if (length > 0) std::fwrite(message.data(), 1, static_cast<std::size_t>(length), file);
  std::fclose(file);
}

std::string MaskSecrets(const std::string& fields) {
  std::string out;
  std::size_t start = 0;
  while (start <= fields.size()) {
    std::size_t end = fields.find('&', start);
    if (end == std::string::npos) end = fields.size();
    std::string_view field(fields.data() + start, end - start);
    const std::size_t equals = field.find('=');
    if (equals != std::string_view::npos && equals + 1 < field.size() &&
        IsSecretName(field.substr(0, equals))) {
      out += field.substr(0, equals + 1);
      out += kPasswordMask;
    } else {
      out += field;
    }
    if (end == fields.size()) break;
    out += '&';
    start = end + 1;
  }
  return out;
}

std::string MaskUrlSecrets(const std::string& url) {
  std::string out = url;
  // A password written into the address ("http://user:secret@host/").
  const std::size_t scheme = out.find("://");
  const std::size_t host = scheme == std::string::npos ? 0 : scheme + 3;
  const std::size_t host_end = std::min(out.find_first_of("/?", host), out.size());
  const std::size_t at = out.rfind('@', host_end == 0 ? 0 : host_end - 1);
  if (at != std::string::npos && at >= host && at < host_end) {
    const std::size_t colon = out.find(':', host);
    if (colon < at && colon + 1 < at) out.replace(colon + 1, at - colon - 1, kPasswordMask);
  }
  const std::size_t query = out.find('?');
  if (query == std::string::npos) return out;
  return out.substr(0, query + 1) + MaskSecrets(out.substr(query + 1));
}

int WinInetError(int curl_code) {
  struct Mapping {
    CURLcode curl;
    int wininet;
  };
  static constexpr Mapping kTable[] = {
      {CURLE_OPERATION_TIMEDOUT, kInternetTimeout},
      {CURLE_COULDNT_RESOLVE_HOST, kInternetNameNotResolved},
      {CURLE_COULDNT_RESOLVE_PROXY, kInternetNameNotResolved},
      {CURLE_COULDNT_CONNECT, kInternetCannotConnect},
      {CURLE_SEND_ERROR, kInternetConnectionAborted},
      {CURLE_RECV_ERROR, kInternetConnectionReset},
      {CURLE_PARTIAL_FILE, kInternetConnectionAborted},
      {CURLE_GOT_NOTHING, kHttpInvalidServerResponse},
      {CURLE_WEIRD_SERVER_REPLY, kHttpInvalidServerResponse},
      {CURLE_HTTP_RETURNED_ERROR, kHttpInvalidServerResponse},
      {CURLE_TOO_MANY_REDIRECTS, kHttpRedirectFailed},
      {CURLE_SSL_CONNECT_ERROR, kInternetSecurityFailure},
      {CURLE_PEER_FAILED_VERIFICATION, kInternetSecurityFailure},
      {CURLE_SSL_CACERT_BADFILE, kInternetSecurityFailure},
      {CURLE_SSL_CERTPROBLEM, kInternetSecurityFailure},
      {CURLE_SSL_CIPHER, kInternetSecurityFailure},
      {CURLE_URL_MALFORMAT, kInternetInvalidUrl},
      {CURLE_UNSUPPORTED_PROTOCOL, kInternetUnrecognizedScheme},
      {CURLE_OUT_OF_MEMORY, kNotEnoughMemory},
      {CURLE_ABORTED_BY_CALLBACK, kInternetCancelled},
  };
  for (const Mapping& mapping : kTable) {
    if (mapping.curl == curl_code) return mapping.wininet;
  }
  return kInternetInternalError;
}

bool SetConnectRoute(const std::string& rule) {
  std::lock_guard<std::mutex> lock(route_mutex);
  if (rule.empty()) {
    route = std::string();
    return true;
  }
  if (!ValidRoute(rule)) return false;
  route = rule;
  return true;
}

}  // namespace quillcart
