#pragma once

// The form-post client of the merchant administration: one HTTP or HTTPS
// request per attempt, a hard time limit on each send, a fixed number of
// attempts, and a log line in "oxm.log" for every failure. Texts are
// Windows-1252 bytes and travel unchanged.

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

namespace quillcart {

// What every caller of the hosted service uses.
inline constexpr int kPostTimeoutSeconds = 30;
inline constexpr int kPostAttempts = 3;

inline constexpr const char* kUserAgent = "ZOViis";
// The accepted types, one comma-separated text, as the service has always
// received them (the misspelt type included).
inline constexpr const char* kAcceptedTypes =
    "image/gif,image/x-xbitmap,image/jpg,image/pjpeg,applicatoin/vnd.ms-excel,"
    "application/msword,application/vnd.ms-powerpoint";
// The answer is taken in stretches of this many bytes (see HttpPost).
inline constexpr std::size_t kAnswerChunkBytes = 524288;
inline constexpr const char* kLogFileName = "oxm.log";
// Replaces the value of every secret field in the log.
inline constexpr const char* kPasswordMask = "********";
// The fields whose values never reach the log, compared without regard to
// letter case and to the "*" that marks a required field: the administrator
// password (and its slot "p" in a page's address), the private key, and the
// shopper's card, checking account and bank code numbers.
inline constexpr const char* kSecretFieldNames[] = {"password", "p", "encryptkey", "cardnumber", "acctno",
                                                    "abacode"};

// WinINet error codes that the log lines carry.
inline constexpr int kInternetTimeout = 12002;           // ERROR_INTERNET_TIMEOUT
inline constexpr int kInternetInternalError = 12004;     // ERROR_INTERNET_INTERNAL_ERROR
inline constexpr int kInternetInvalidUrl = 12005;        // ERROR_INTERNET_INVALID_URL
inline constexpr int kInternetUnrecognizedScheme = 12006;
inline constexpr int kInternetNameNotResolved = 12007;   // ERROR_INTERNET_NAME_NOT_RESOLVED
inline constexpr int kInternetCancelled = 12017;         // ERROR_INTERNET_OPERATION_CANCELLED
inline constexpr int kInternetCannotConnect = 12029;     // ERROR_INTERNET_CANNOT_CONNECT
inline constexpr int kInternetConnectionAborted = 12030; // ERROR_INTERNET_CONNECTION_ABORTED
inline constexpr int kInternetConnectionReset = 12031;   // ERROR_INTERNET_CONNECTION_RESET
inline constexpr int kHttpInvalidServerResponse = 12152; // ERROR_HTTP_INVALID_SERVER_RESPONSE
inline constexpr int kHttpRedirectFailed = 12156;        // ERROR_HTTP_REDIRECT_FAILED
inline constexpr int kInternetSecurityFailure = 12175;   // secure channel or certificate failure
inline constexpr int kNotEnoughMemory = 8;               // ERROR_NOT_ENOUGH_MEMORY

// A URL as the client splits it. Only the scheme decides the port: a port
// written after the host stays part of the host text (and so cannot be
// reached).
struct UrlParts {
  bool secure = false;      // "https://" appears anywhere, any letter case
  int port = 80;            // 443 when secure
  std::string host;         // the URL without its first "http://" and "https://", up to the first "/"
  std::string object_path;  // from that "/" (query included); empty when there is none
};

// Splits `url` as described at UrlParts. Never fails.
UrlParts SplitUrl(const std::string& url);

// Sends `body` to `url` (POST; GET when `body` is empty) and reads the answer.
// `answer` is emptied first; it holds the whole answer body when the result is
// true and stays empty when it is false. Any HTTP status counts: an error page
// of the server is a successful call whose answer is that page.
// Each attempt may spend `timeout_seconds` before the server's answer starts
// arriving; a send still waiting then is abandoned. Up to `attempts` attempts
// are made (at least one). Failures and the second and later attempts are
// logged with WriteLog; the secret fields' values (kSecretFieldNames) are
// masked in the body and in the URL's query.
// Of every 524,288-byte stretch of the answer the bytes after its first NUL
// are dropped. Blocks the calling thread for the whole call.
// `status`, when given, receives the HTTP status of the answer read (0 when
// none was), so a caller that takes the answer as data can refuse an error
// page instead of keeping it.
// `failure`, when given, receives why the last attempt got no answer, in
// words for the merchant ("the host ... could not be found", "the
// connection to ... was refused"); empty when the result is true.
bool HttpPost(const std::string& url, const std::string& body, std::string& answer,
              int timeout_seconds, int attempts, long* status = nullptr, std::string* failure = nullptr);

// What the service's login page says when it refuses the account number or
// the password.
inline constexpr const char* kIncorrectLoginAnswer = "Incorrect Login.";

// The product's own `message` followed by what happened and the address:
// why no answer came (`failure` from HttpPost), else what the service
// answered: "Incorrect Login.", an error status with the words of its page,
// or the words of a page without the expected marker. The address is `url`
// with its secrets masked. Every failed exchange with the service is told
// through it.
std::string WithPostCause(const std::string& message, const std::string& url, long status,
                          const std::string& failure, const std::string& answer);

// True for a status with which the service says the request failed (4xx,
// 5xx): its page is an error text, never the settings or page asked for.
inline bool IsErrorStatus(long status) { return status >= 400; }

// `message` followed by the service's error status ("  The service answered
// with HTTP status 503.") when `status` is an error status; `message` itself
// otherwise. Every upload's failure message goes through it.
std::string WithErrorStatus(const std::string& message, long status);

// The form-urlencoded form of `text`: A-Z a-z 0-9 and *@._-$!'() kept, space
// as "+", every other byte as "%" and two lower-case hex digits.
std::string UrlEncode(const std::string& text);

// Appends one entry to "oxm.log" in the current working folder: the time
// stamp ("Tue Mar 06 02:15:07 PM" on the 12-hour clock), a tab, then the
// message formatted as printf does. The message brings its own line break.
// The log is created readable and writable by its owner only, and an
// existing one readable by others is narrowed to that; a log that is not a
// regular file of the working folder (a symbolic link among them) is not
// written. When the file cannot be opened nothing is logged and nothing is
// reported.
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The time stamp and tab that begin an entry, for the local time `local`.
std::string LogTimeStamp(const std::tm& local);

// The clock WriteLog reads: it returns the local time. An empty function
// restores the system clock. Not thread-safe; tests set it before posting.
using LogClock = std::function<std::tm()>;
void SetLogClock(LogClock clock);

// `fields` (name=value pairs joined by "&", form-urlencoded) with the value of
// every secret field replaced by kPasswordMask; an empty value stays empty.
// A name is compared as the service reads it: escapes decoded.
std::string MaskSecrets(const std::string& fields);

// `url` with the secret fields of its query masked as MaskSecrets does, and
// a password written into it before the host ("user:secret@") masked too.
std::string MaskUrlSecrets(const std::string& url);

// The WinINet error code that stands for a libcurl result code (CURLcode).
int WinInetError(int curl_code);

// Routes the client's connections to a local server while the product's URL
// and request stay as they are: "HOST:PORT:ADDRESS:TO-PORT" as curl's
// connect-to takes it (an empty HOST matches every host). Only loopback
// addresses (127.x.x.x, "localhost", "::1") are accepted as ADDRESS; anything
// else is ignored. The empty text turns routing off. When never set, the
// environment variable QUILLCART_CONNECT_TO is used, so the product itself can
// be pointed at the local sandbox. Returns false when `rule` was refused.
bool SetConnectRoute(const std::string& rule);

}  // namespace quillcart
