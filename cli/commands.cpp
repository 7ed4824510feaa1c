/*
 * Registers the account and store command groups. Each callback converts its arguments to
 * Windows-1252 with In, checks them, calls the store, and reports a failing status through
 * FailStore or Fail. The exit code is therefore left in the shared state from cli_support rather
 * than returned. Values are bound into CLI11 through shared_ptr objects held by the callbacks, so
 * they outlive the registering function.
 */
#include "cli/commands.h"

#include "cli/cli_support.h"

#include <cstdio>
#include <memory>
#include <string>

#include "services/account.h"
#include "services/store.h"
#include "services/text_codec.h"

namespace quillcart::cli {
namespace {

// Converts and then validates the key path. Both kinds of refusal exit with 2.
bool KeyPathIn(const std::string& arg, std::string& out) {
  if (!In(arg, "key path", out)) return false;
  std::string problem = KeyPathProblem(out);
  if (problem.empty()) return true;
  // A path past the bounds is not repeated: it may be megabytes long.
  FailUtf8(kExitRefused,
           "the key path is not valid: " + problem + (arg.size() <= 300 ? ": \"" + arg + "\"" : std::string()));
  return false;
}

std::uint32_t Root(bool user) { return user ? kUserRoot : kMachineRoot; }

// One instance serves both get and set; store requires exactly one subcommand, so only one of them
// fills it.
struct StoreArgs {
  bool user = false;
  std::string key_path;
  std::string name;
  std::string value;
};

}  // namespace

void AddAccountCommands(CLI::App& app) {
  auto* account = app.add_subcommand("account", "The current merchant account");
  account->require_subcommand(1);

  auto number = std::make_shared<std::string>();
  auto name = std::make_shared<std::string>();
  auto* set = account->add_subcommand("set", "Make a merchant account current");
  set->add_option("NUMBER", *number, "merchant account number")->required();
  set->add_option("NAME", *name, "merchant name")->required();
  set->callback([number, name] {
    std::string number_text, name_text;
    if (!In(*number, "merchant account number", number_text) || !In(*name, "merchant name", name_text)) return;
    // The number is checked first, and only the first problem found is reported.
    std::string problem = AccountNumberProblem(number_text);
    if (problem.empty()) problem = AccountNameProblem(name_text);
    if (!problem.empty()) {
      Fail(kExitRefused, problem);
      return;
    }
    // Only kStatusOk counts as success; any other status is explained by FailStore.
    long status = SetCurrentAccount(number_text, name_text);
    if (status != kStatusOk)
      FailStore(status, "the store refused the account");
  });

  account->add_subcommand("show", "Show the current merchant account")->callback([] {
    std::string current;
    // Reads the value directly rather than through RequireAccount, so showing the account writes
    // no endpoint defaults. A missing account exits with 1.
    long status = ReadRegistryText(kMachineRoot, kProductKeyPath, "CurrentSerial", current);
    if (status != kStatusOk && status != kStatusNotFound) {
      FailStore(status, "the store cannot be read");
      return;
    }
    if (current.empty()) {
      Fail(kExitStoreFailed, "no merchant account is set; use: quillcart account set NUMBER NAME");
      return;
    }
    // Prints number and name separated by a tab, each converted to UTF-8.
    std::printf("%s\t%s\n", Out(current).c_str(), Out(CurrentAccountName()).c_str());
  });
}

void AddStoreCommands(CLI::App& app) {
  auto* store = app.add_subcommand("store", "Read or write a value of the configuration store");
  store->require_subcommand(1);
  auto args = std::make_shared<StoreArgs>();

  auto* get = store->add_subcommand("get", "Print a value (an empty line for a missing one)");
  get->add_flag("--user", args->user, "the user root instead of the machine root");
  get->add_option("KEYPATH", args->key_path)->required();
  get->add_option("NAME", args->name)->required();
  get->callback([args] {
    std::string key_path, name;
    if (!KeyPathIn(args->key_path, key_path) || !In(args->name, "value name", name)) return;
    std::string text;
    long status = ReadRegistryText(Root(args->user), key_path, name, text);
    // A missing value is not an error: it prints an empty line and exits with 0.
    if (status != kStatusOk && status != kStatusNotFound) {
      FailStore(status, "the store cannot be read");
      return;
    }
    std::printf("%s\n", Out(text).c_str());
  });

  auto* set = store->add_subcommand("set", "Write a value");
  set->add_flag("--user", args->user, "the user root instead of the machine root");
  set->add_option("KEYPATH", args->key_path)->required();
  set->add_option("NAME", args->name)->required();
  set->add_option("VALUE", args->value)->required();
  set->callback([args] {
    std::string key_path, name, value;
    if (!KeyPathIn(args->key_path, key_path) || !In(args->name, "value name", name) ||
        !In(args->value, "value", value))
      return;
    long status = WriteRegistryText(Root(args->user), key_path, name, value);
    // Unlike get, any status other than kStatusOk fails here, including kStatusNotFound.
    if (status != kStatusOk)
      FailStore(status, "the store refused the write");
  });
}

}  // namespace quillcart::cli
