// quillcart-sandbox: a local stand-in for the hosted service, for tests and
// for trying the product without the real service. It listens on 127.0.0.1
// only and prints the port it listens on as the first line of its output;
// each request is logged as one line on standard error.
//
//   quillcart-sandbox --port 0 --merchant 1234 --password secret --state state.db
//   quillcart-sandbox --accounts accounts.txt --fault delay:2000

#include <CLI/CLI.hpp>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sandbox/http/server.h"
#include "sandbox/shop/post_log.h"
#include "sandbox/shop/sandbox_core.h"
#include "sandbox/shop/shop_db.h"

namespace {

namespace sb = quillcart::sandbox;
using sb::Answer;
using sb::Fault;
using sb::Fields;
using sb::HttpRequest;
using sb::HttpResponse;

constexpr const char* kEndpointsHelp =
    "Endpoints (127.0.0.1 only):\n"
    "  GET  /                   what the sandbox is, its endpoints and accounts\n"
    "  POST /o/order.dll        purchase, view-cart, cart change and checkout posts (the shop)\n"
    "  POST /g/getorders.dll    the merchant's orders (merchant, password; or ?m=&p=&f=getorders)\n"
    "  POST /a/admin.dll        merchant administration (merchant, password, zovaction)\n"
    "  GET  /sandbox/state      what the sandbox holds, settings and orders, as text\n"
    "  GET  /sandbox/posts      the latest shopper posts as received (secrets masked)\n"
    "  GET  /sandbox/fault?mode=none|delay:MS|hang|close|404|large:N\n";

struct Service {
  sb::Sandbox sandbox;
  sb::HttpServer* server = nullptr;
  std::mutex mutex;  // guards sandbox, fault and posts
  Fault fault;
  sb::PostLog posts;
};

HttpResponse FromAnswer(const Answer& answer) {
  HttpResponse response;
  response.status = answer.status;
  response.content_type = answer.content_type;
  response.body = answer.body;
  if (!answer.set_cookie.empty()) response.headers.emplace_back("Set-Cookie", answer.set_cookie);
  return response;
}

HttpResponse PlainText(int status, const std::string& text) {
  HttpResponse response;
  response.status = status;
  response.content_type = "text/plain; charset=windows-1252";
  response.body = text;
  return response;
}

// Plays the fault in force; true when it has answered instead of the
// endpoint.
bool PlayFault(Service& service, const HttpRequest& request, HttpResponse& response) {
  Fault fault;
  {
    std::lock_guard<std::mutex> lock(service.mutex);
    fault = service.fault;
  }
  switch (fault.kind) {
    case Fault::Kind::kNone:
      return false;
    case Fault::Kind::kDelay:
      service.server->WaitForStop(fault.value);
      return false;
    case Fault::Kind::kHang:
      response.disposal = HttpResponse::Disposal::kHang;
      return true;
    case Fault::Kind::kClose:
      response.disposal = HttpResponse::Disposal::kDrop;
      return true;
    case Fault::Kind::kNotFound:
      response = sb::ErrorResponse(404, request.path + " is not here.");
      response.body = sb::Page("Not Found", "<h1>404 Not Found</h1>\n<p>" + sb::HtmlEscape(request.path) +
                                                " is not here.</p>");
      return true;
    case Fault::Kind::kLarge: {
      std::string body(static_cast<std::size_t>(fault.value), 'x');
      for (std::size_t i = 0; i < body.size(); i += 64) body[i] = '\n';
      response = PlainText(200, std::move(body));
      return true;
    }
  }
  return false;
}

HttpResponse Handle(Service& service, const HttpRequest& request) {
  if (request.path == "/sandbox/state") {
    sb::State held;
    std::string error;
    std::lock_guard<std::mutex> lock(service.mutex);
    if (!service.sandbox.Held(held, error)) return PlainText(500, "cannot read the state: " + error + "\n");
    return PlainText(200, sb::SerializeState(held));
  }
  if (request.path == "/sandbox/posts") {
    std::lock_guard<std::mutex> lock(service.mutex);
    return PlainText(200, service.posts.Text());
  }
  if (request.path == "/sandbox/fault") {
    Fault wanted;
    const std::string mode = sb::FieldValue(sb::ParseForm(request.query), "mode");
    if (!sb::ParseFault(mode, wanted)) return PlainText(400, "unknown fault mode: " + mode + "\n");
    std::lock_guard<std::mutex> lock(service.mutex);
    service.fault = wanted;
    return PlainText(200, "fault=" + sb::FaultText(wanted) + "\n");
  }
  if (request.path == "/") {
    std::lock_guard<std::mutex> lock(service.mutex);
    return FromAnswer(service.sandbox.FrontPage());
  }
  const bool admin = request.path == sb::kAdminPath;
  const bool order = request.path == sb::kOrderPath;
  const bool retrieve = request.path == sb::kRetrievePath;
  if (!admin && !order && !retrieve) return sb::ErrorResponse(404, request.path + " is not a path of this service.");

  HttpResponse response;
  if (PlayFault(service, request, response)) return response;
  const bool post = request.method == "POST";
  const Fields fields = sb::ParseForm(post ? request.body : request.query);
  std::lock_guard<std::mutex> lock(service.mutex);
  // What an answer acknowledges is saved before the answer is made.
  Answer answer;
  if (admin && post) return FromAnswer(service.sandbox.Admin(fields));
  if (admin) {
    answer = service.sandbox.AdminPage(fields);
  } else if (order) {
    answer = service.sandbox.Order(fields, request.Header("Cookie"));
  } else {
    answer = service.sandbox.Retrieve(fields);
  }
  if (post) service.posts.Add({request.path, answer.status, fields});
  return FromAnswer(answer);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"quillcart-sandbox: a local stand-in for the hosted shopping-cart service"};
  app.footer(kEndpointsHelp);
  int port = 8080;
  std::string accounts_file, merchant, password, key, state_path, fault_text = "none";
  sb::HttpLimits limits;
  app.add_option("--port", port, "port on 127.0.0.1; 0 picks a free one")->check(CLI::Range(0, 65535));
  app.add_option("--accounts", accounts_file, "file of lines merchant:password[:key]");
  app.add_option("--merchant", merchant, "a merchant account number");
  app.add_option("--password", password, "the administrator password of --merchant");
  app.add_option("--key", key, "the private key the service holds for --merchant");
  app.add_option("--state", state_path,
                 "database file that keeps what was uploaded and ordered (a text state is converted)");
  app.add_option("--fault", fault_text, "none, delay:MS, hang, close, 404 or large:N");
  app.add_option("--max-body", limits.max_body, "largest request body in bytes");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }

  sb::Accounts accounts;
  std::string error;
  if (!accounts_file.empty() && !accounts.LoadFile(accounts_file, error)) {
    std::fprintf(stderr, "quillcart-sandbox: %s\n", error.c_str());
    return 2;
  }
  if (!merchant.empty()) accounts.Add(merchant, {password, key});
  if (accounts.empty()) {
    std::fprintf(stderr, "quillcart-sandbox: no merchant account (give --accounts or --merchant)\n");
    return 2;
  }
  if (key.size() > sb::kMaxKeyLength) {
    std::fprintf(stderr, "quillcart-sandbox: the key is longer than 255 bytes\n");
    return 2;
  }
  Fault fault;
  if (!sb::ParseFault(fault_text, fault)) {
    std::fprintf(stderr, "quillcart-sandbox: unknown fault mode %s\n", fault_text.c_str());
    return 2;
  }
  // Held until the process ends: a second sandbox on the same state is
  // refused here.
  std::unique_ptr<sb::ShopDb> db =
      state_path.empty() ? sb::ShopDb::OpenInMemory(error) : sb::ShopDb::Open(state_path, error);
  sb::State settings;
  if (!db || !db->LoadSettings(settings, error)) {
    std::fprintf(stderr, "quillcart-sandbox: %s\n", error.c_str());
    return 2;
  }
  if (!db->converted_to().empty()) {
    std::fprintf(stderr, "quillcart-sandbox: %s was a text state; it is a database now, the text is kept as %s\n",
                 state_path.c_str(), db->converted_to().c_str());
  }

  // Signals are taken by one thread, which stops the server; every other
  // thread inherits the blocked mask. A signal that comes before the server
  // runs is kept by the server's stop flag.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // A state file beyond the file size limit fails its write instead.
  ::signal(SIGXFSZ, SIG_IGN);

  Service service{sb::Sandbox(std::move(accounts), std::move(db), std::move(settings))};
  service.fault = fault;
  limits.hang_limit_ms = sb::kMaxFaultDelayMs;
  sb::HttpServer server(
      limits, [&service](const HttpRequest& request) { return Handle(service, request); },
      [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  service.server = &server;
  if (!server.Listen(port, error)) {
    std::fprintf(stderr, "quillcart-sandbox: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d\n", server.port());
  std::fflush(stdout);

  std::thread stopper([&] {
    int signal_number = 0;
    sigwait(&signals, &signal_number);
    server.Stop();
  });
  const bool all_closed = server.Run();
  stopper.join();
  std::fflush(stderr);
  // Connections still open hold no unsaved order (each is saved before it
  // is answered): end without waiting for them.
  if (!all_closed) std::_Exit(0);
  return 0;
}
