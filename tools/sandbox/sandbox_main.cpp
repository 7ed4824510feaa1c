// quillcart-sandbox: a local stand-in for the hosted service, for tests and
// for trying the product without the real service. It listens on 127.0.0.1
// only and prints the port it listens on as the first line of its output.
//
//   quillcart-sandbox --port 0 --merchant 1234 --password secret --state state.txt
//   quillcart-sandbox --accounts accounts.txt --fault delay:2000

#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tools/sandbox/sandbox_core.h"

namespace {

using quillcart::sandbox::Answer;
using quillcart::sandbox::Fault;
using quillcart::sandbox::Fields;

// 8 MiB, that is 8388608 bytes, the default for --max-body.
constexpr std::size_t kDefaultMaxBody = 8u * 1024 * 1024;

// Shared by every handler thread: mutex covers the sandbox and the fault, while stopping,
// stop_mutex and stop_signal let a signal wake requests held by a delay or hang fault.
struct Service {
  quillcart::sandbox::Sandbox sandbox;
  std::string state_path;
  std::size_t max_body = 0;
  std::mutex mutex;  // guards sandbox and fault
  Fault fault;
  // Atomic so that waiters can test it, yet it is still set under stop_mutex so a waiter cannot
  // miss the notify.
  std::atomic<bool> stopping{false};
  std::mutex stop_mutex;
  std::condition_variable stop_signal;
};

// With the default limit, for example, the page says the body is larger than 8388608 bytes.
void TooLarge(const Service& service, httplib::Response& res) {
  res.status = 413;
  res.set_content(quillcart::sandbox::Page("Error 413", "<h1>Error 413</h1>\n<p>The request body is larger than " +
                                                            std::to_string(service.max_body) +
                                                            " bytes, or incomplete.</p>"),
                  "text/html");
}

void Send(httplib::Response& res, const Answer& answer) {
  res.status = answer.status;
  res.set_content(answer.body, answer.content_type.c_str());
}

// For a target "/order?a=1&b=2" this gives "a=1&b=2"; a target with no '?' gives an empty query.
std::string Query(const httplib::Request& req) {
  const std::size_t mark = req.target.find('?');
  return mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
}

// The socket a request came on, or -1: the server library does not hand it
// to the handler, so it is found among the process's sockets by its two ends.
int ConnectionOf(const httplib::Request& req) {
  // The descriptor opendir opens is listed too, but getpeername fails on it, so it is skipped like
  // every other non-socket.
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return -1;
  int found = -1;
  while (dirent* entry = ::readdir(folder)) {
    // The "." and ".." entries give 0 from atoi and fall under the fd <= 2 test, as do the
    // standard streams.
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2) continue;
    sockaddr_in peer{}, local{};
    socklen_t peer_length = sizeof peer, local_length = sizeof local;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) != 0 ||
        peer.sin_family != AF_INET) {
      continue;
    }
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
    // A match needs the client's port and address and the server's port all equal to the ones the
    // library recorded for the request.
    if (ntohs(peer.sin_port) == req.remote_port && req.remote_addr == address &&
        ntohs(local.sin_port) == req.local_port) {
      found = fd;
      break;
    }
  }
  ::closedir(folder);
  return found;
}

// Shuts the connection a request came on, so its client gets no answer.
void ShutdownConnection(const httplib::Request& req) {
  const int fd = ConnectionOf(req);
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

// Holds a request unanswered until its client goes, the sandbox stops or the
// longest delay has passed, then shuts the connection.
void Hang(Service& service, const httplib::Request& req) {
  // The socket is looked up once, before waiting; with fd -1 the loop only watches for stopping
  // and the deadline.
  const int fd = ConnectionOf(req);
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(quillcart::sandbox::kMaxFaultDelayMs);
  std::unique_lock<std::mutex> lock(service.stop_mutex);
  // Each pass waits at most 100 ms, so a client that hangs up is noticed within about that long;
  // wait_for releases stop_mutex while it waits.
  while (!service.stopping && std::chrono::steady_clock::now() < until) {
    service.stop_signal.wait_for(lock, std::chrono::milliseconds(100));
    if (fd < 0) continue;
    pollfd p{fd, POLLRDHUP, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) break;
  }
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

// Plays the fault in force; true when it has dealt with the request.
bool PlayFault(Service& service, const httplib::Request& req, httplib::Response& res) {
  // The fault is copied under mutex and played after the lock is released, so a delay or hang does
  // not block other requests or a change made through /sandbox/fault.
  Fault fault;
  {
    std::lock_guard<std::mutex> lock(service.mutex);
    fault = service.fault;
  }
  switch (fault.kind) {
    case Fault::Kind::kNone:
      return false;
    // The delay ends early when the sandbox stops; either way false lets the request be served
    // normally afterwards.
    case Fault::Kind::kDelay: {
      std::unique_lock<std::mutex> lock(service.stop_mutex);
      service.stop_signal.wait_for(lock, std::chrono::milliseconds(fault.value),
                                   [&] { return service.stopping.load(); });
      return false;
    }
    case Fault::Kind::kHang:
      Hang(service, req);
      return true;
    case Fault::Kind::kClose:
      ShutdownConnection(req);
      return true;
    case Fault::Kind::kNotFound:
      res.status = 404;
      res.set_content(quillcart::sandbox::Page("Not Found", "<h1>404 Not Found</h1>\n<p>" +
                                                                quillcart::sandbox::HtmlEscape(req.path) +
                                                                " is not here.</p>"),
                      "text/html");
      return true;
    // With a value of 200, for example, the body is 200 bytes of 'x' with newlines at 0, 64, 128
    // and 192.
    case Fault::Kind::kLarge: {
      std::string body(static_cast<std::size_t>(fault.value), 'x');
      for (std::size_t i = 0; i < body.size(); i += 64) body[i] = '\n';
      res.status = 200;
      res.set_content(std::move(body), "text/plain");
      return true;
    }
  }
  return false;
}

using Endpoint = Answer (quillcart::sandbox::Sandbox::*)(const Fields&);

void Serve(Service& service, Endpoint endpoint, const std::string& form, const httplib::Request& req,
           httplib::Response& res) {
  if (PlayFault(service, req, res)) return;
  // The sandbox call and the state save share one lock, so answers and state file writes happen
  // one request at a time; a failed save is only logged and the answer still goes out.
  std::lock_guard<std::mutex> lock(service.mutex);
  const Answer answer = (service.sandbox.*endpoint)(quillcart::sandbox::ParseForm(form));
  // The state file is rewritten only when the endpoint reports a change and --state was given.
  if (answer.state_changed && !service.state_path.empty()) {
    std::string error;
    if (!quillcart::sandbox::SaveStateFile(service.state_path, service.sandbox.state(), error)) {
      std::fprintf(stderr, "quillcart-sandbox: %s\n", error.c_str());
    }
  }
  Send(res, answer);
}

void Route(httplib::Server& server, Service& service, const char* path, Endpoint get, Endpoint post) {
  server.Get(path, [&service, get](const httplib::Request& req, httplib::Response& res) {
    Serve(service, get, Query(req), req, res);
  });
  // A reader, so that the library's own form parsing (and its small limit
  // for form bodies) stays out of the way; the payload limit still holds.
  server.Post(path, [&service, post](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
    std::string body;
    const bool whole = reader([&](const char* data, std::size_t length) {
      body.append(data, length);
      return true;
    });
    // When the body is not read whole, the 413 page is sent, whose text covers both an oversized
    // and an incomplete body.
    if (!whole) {
      TooLarge(service, res);
      return;
    }
    Serve(service, post, body, req, res);
  });
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"quillcart-sandbox: a local stand-in for the hosted shopping-cart service"};
  int port = 8080;
  std::string accounts_file, merchant, password, key, state_path, fault_text = "none";
  std::size_t max_body = kDefaultMaxBody;
  app.add_option("--port", port, "port on 127.0.0.1; 0 picks a free one")->check(CLI::Range(0, 65535));
  app.add_option("--accounts", accounts_file, "file of lines merchant:password[:key]");
  app.add_option("--merchant", merchant, "a merchant account number");
  app.add_option("--password", password, "the administrator password of --merchant");
  app.add_option("--key", key, "the private key the service holds for --merchant");
  app.add_option("--state", state_path, "file that keeps what was uploaded");
  app.add_option("--fault", fault_text, "none, delay:MS, hang, close, 404 or large:N");
  app.add_option("--max-body", max_body, "largest request body in bytes");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }

  quillcart::sandbox::Accounts accounts;
  std::string error;
  if (!accounts_file.empty() && !accounts.LoadFile(accounts_file, error)) {
    std::fprintf(stderr, "quillcart-sandbox: %s\n", error.c_str());
    return 2;
  }
  // Accounts from the file are loaded first and --merchant is added to them, so both options can
  // be used together.
  if (!merchant.empty()) accounts.Add(merchant, {password, key});
  if (accounts.empty()) {
    std::fprintf(stderr, "quillcart-sandbox: no merchant account (give --accounts or --merchant)\n");
    return 2;
  }
  if (key.size() > quillcart::sandbox::kMaxKeyLength) {
    std::fprintf(stderr, "quillcart-sandbox: the key is longer than 255 bytes\n");
    return 2;
  }
  Fault fault;
  if (!quillcart::sandbox::ParseFault(fault_text, fault)) {
    std::fprintf(stderr, "quillcart-sandbox: unknown fault mode %s\n", fault_text.c_str());
    return 2;
  }
  quillcart::sandbox::State state;
  // State is loaded only when --state is given; otherwise the sandbox starts from a default State.
  if (!state_path.empty() && !quillcart::sandbox::LoadStateFile(state_path, state, error)) {
    std::fprintf(stderr, "quillcart-sandbox: %s\n", error.c_str());
    return 2;
  }

  // Signals are taken by one thread, which stops the server; every other
  // thread (the server's pool included) inherits the blocked mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // This must come before the server and stopper threads are created; a thread made earlier would
  // take the signal with its default action and end the process.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  // Aggregate initialisation fills sandbox and state_path; fault and max_body are set next, before
  // any server thread exists, so no lock is needed yet.
  Service service{quillcart::sandbox::Sandbox(std::move(accounts), std::move(state)), state_path};
  service.fault = fault;
  service.max_body = max_body;

  httplib::Server server;
  // The library refuses bodies past this length on its own; the error handler below gives such
  // refusals a page.
  server.set_payload_max_length(max_body);
  // Pages for the library's own refusals; answers that bring a page keep it.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [max_body](const httplib::Request& req, httplib::Response& res) {
    // A response that already has a body, such as a TooLarge page or a fault's 404 page, is left
    // as it is.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string message = "The request could not be served.";
    // The request path is escaped with the rest of the message, so it cannot add markup to the
    // page.
    if (res.status == 404) message = req.path + " is not a path of this service.";
    if (res.status == 413) message = "The request body is larger than " + std::to_string(max_body) + " bytes, or incomplete.";
    if (res.status == 400) message = "The request is malformed.";
    res.set_content(quillcart::sandbox::Page("Error " + std::to_string(res.status),
                                             "<h1>Error " + std::to_string(res.status) + "</h1>\n<p>" +
                                                 quillcart::sandbox::HtmlEscape(message) + "</p>"),
                    "text/html");
    return httplib::Server::HandlerResponse::Handled;
  }));
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(quillcart::sandbox::Page("Error 500", "<h1>Error 500</h1>\n<p>Internal error.</p>"),
                    "text/html");
  });

  // An announced body beyond the limit is refused before a byte of it is read.
  server.set_pre_routing_handler([&service](const httplib::Request& req, httplib::Response& res) {
    const std::string length = req.get_header_value("Content-Length");
    // strtoull gives 0 for text that is not a number, so such a header passes here; with the
    // default limit, a Content-Length of 9000000 is refused.
    if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > service.max_body) {
      TooLarge(service, res);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  using quillcart::sandbox::Sandbox;
  // Each route pairs a GET endpoint with a POST endpoint; the admin path has a separate page for
  // GET, and the others use one method for both.
  Route(server, service, quillcart::sandbox::kAdminPath, &Sandbox::AdminPage, &Sandbox::Admin);
  Route(server, service, quillcart::sandbox::kOrderPath, &Sandbox::Order, &Sandbox::Order);
  Route(server, service, quillcart::sandbox::kRetrievePath, &Sandbox::Retrieve, &Sandbox::Retrieve);
  // These two control paths do not go through Serve, so they answer even while a fault is in
  // force.
  server.Get("/sandbox/state", [&service](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(service.mutex);
    res.set_content(quillcart::sandbox::SerializeState(service.sandbox.state()), "text/plain");
  });
  server.Get("/sandbox/fault", [&service](const httplib::Request& req, httplib::Response& res) {
    Fault wanted;
    // For example /sandbox/fault?mode=delay:2000 sets a 2000 ms delay; an unknown mode gives 400
    // and leaves the fault as it was.
    const std::string mode = quillcart::sandbox::FieldValue(quillcart::sandbox::ParseForm(Query(req)), "mode");
    if (!quillcart::sandbox::ParseFault(mode, wanted)) {
      res.status = 400;
      res.set_content("unknown fault mode: " + mode + "\n", "text/plain");
      return;
    }
    std::lock_guard<std::mutex> lock(service.mutex);
    service.fault = wanted;
    res.set_content("fault=" + quillcart::sandbox::FaultText(wanted) + "\n", "text/plain");
  });

  int bound = port;
  // Port 0 lets bind_to_any_port pick a free port and return it; a fixed port's false result is
  // mapped to -1 so that one test covers both.
  if (port == 0) {
    bound = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    bound = -1;
  }
  if (bound <= 0) {
    std::fprintf(stderr, "quillcart-sandbox: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  // The port goes out first and is flushed at once, so a process reading it through a pipe need
  // not wait for more output.
  std::printf("%d\n", bound);
  std::fflush(stdout);

  std::thread stopper([&] {
    int signal_number = 0;
    sigwait(&signals, &signal_number);
    {
      // stopping is set under stop_mutex so a waiter between checking it and starting to wait
      // cannot miss the notify_all.
      std::lock_guard<std::mutex> lock(service.stop_mutex);
      service.stopping = true;
    }
    service.stop_signal.notify_all();
    server.stop();
  });
  const bool listened = server.listen_after_bind();
  // When the server ended without a signal, the stopper is still in sigwait; SIGTERM, blocked in
  // every thread, stays pending until sigwait takes it.
  if (!service.stopping) {
    // The server ended by itself: wake the signal thread so it can end too.
    ::kill(::getpid(), SIGTERM);
  }
  stopper.join();
  // A stop by signal counts as success even if listen_after_bind reported failure.
  return listened || service.stopping ? 0 : 1;
}
