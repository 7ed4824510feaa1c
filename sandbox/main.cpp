// quillcart-sandbox: a local stand-in for the hosted service, for tests and
// for trying the product without the real service. It listens on 127.0.0.1
// only and prints the port it listens on as the first line of its output;
// each request is logged as one line on standard error.
//
//   quillcart-sandbox --port 0 --merchant 1234 --password secret --state state.db
//   quillcart-sandbox --accounts accounts.txt --fault delay:2000 --allow-faults

#include <CLI/CLI.hpp>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "sandbox/http/server.h"
#include "sandbox/shop/accounts.h"
#include "sandbox/shop/fault.h"
#include "sandbox/shop/sandbox.h"
#include "sandbox/shop/service.h"
#include "sandbox/shop/shop_db.h"

namespace {

namespace sb = quillcart::sandbox;

constexpr const char* kEndpointsHelp =
    "Endpoints (127.0.0.1 only):\n"
    "  GET  /                   what the sandbox is, its endpoints and accounts\n"
    "  POST /o/order.dll        purchase, view-cart, cart change and checkout posts (the shop)\n"
    "  POST /g/getorders.dll    the merchant's orders (merchant, password; or ?m=&p=&f=getorders)\n"
    "  POST /a/admin.dll        merchant administration (merchant, password, zovaction)\n"
    "  GET  /sandbox/state      what the sandbox holds, settings and orders, as text (secrets and\n"
    "                           shoppers' details masked)\n"
    "  GET  /sandbox/posts      the latest shopper posts as received (secrets and\n"
    "                           shoppers' details masked)\n"
    "  POST /sandbox/fault      mode=none|delay:MS|hang|close|404|large:N (with --allow-faults only)\n";

int Refuse(const std::string& message) {
  std::fprintf(stderr, "quillcart-sandbox: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"quillcart-sandbox: a local stand-in for the hosted shopping-cart service"};
  app.footer(kEndpointsHelp);
  int port = 8080;
  std::string accounts_file, merchant, password, key, state_path, fault_text = "none";
  bool allow_faults = false;
  sb::HttpLimits limits;
  app.add_option("--port", port, "port on 127.0.0.1; 0 picks a free one")->check(CLI::Range(0, 65535));
  app.add_option("--accounts", accounts_file, "file of lines merchant:password[:key]");
  app.add_option("--merchant", merchant, "a merchant account number");
  app.add_option("--password", password, "the administrator password of --merchant");
  app.add_option("--key", key, "the private key the service holds for --merchant");
  app.add_option("--state", state_path,
                 "database file that keeps what was uploaded and ordered (a text state is converted)");
  app.add_option("--fault", fault_text, "none, delay:MS, hang, close, 404 or large:N");
  app.add_flag("--allow-faults", allow_faults, "let POST /sandbox/fault switch the fault while the sandbox runs");
  app.add_option("--max-body", limits.max_body, "largest request body in bytes");
  app.add_option("--max-connections", limits.max_connections,
                 "connections served at once; a new one beyond it closes the one waiting longest")
      ->check(CLI::Range(1, 4096));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }

  sb::Accounts accounts;
  std::string error;
  if (!accounts_file.empty() && !accounts.LoadFile(accounts_file, error)) return Refuse(error);
  if (!merchant.empty()) accounts.Add(merchant, {password, key});
  if (accounts.empty()) return Refuse("no merchant account (give --accounts or --merchant)");
  if (key.size() > sb::kMaxKeyLength) return Refuse("the key is longer than 255 bytes");
  sb::Fault fault;
  if (!sb::ParseFault(fault_text, fault)) return Refuse("unknown fault mode " + fault_text);
  // Held until the process ends: a second sandbox on the same state is
  // refused here.
  std::unique_ptr<sb::ShopDb> db =
      state_path.empty() ? sb::ShopDb::OpenInMemory(error) : sb::ShopDb::Open(state_path, error);
  sb::State settings;
  if (!db || !db->LoadSettings(settings, error)) return Refuse(error);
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

  sb::Service service(sb::Sandbox(std::move(accounts), std::move(db), std::move(settings)), fault, allow_faults);
  limits.hang_limit_ms = sb::kMaxFaultDelayMs;
  sb::HttpServer server(
      limits, [&service](const sb::HttpRequest& request) { return service.Handle(request); },
      [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  service.SetPause([&server](long ms) { server.WaitForStop(ms); });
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
