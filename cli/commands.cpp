#include "cli/commands.h"

#include <cstdio>
#include <memory>
#include <string>

#include "services/account.h"
#include "services/store.h"
#include "services/text_codec.h"

namespace quillcart::cli {
namespace {

int g_exit_code = 0;

// The terminal speaks UTF-8; the store holds Windows-1252.
std::string In(const std::string& arg) { return Utf8ToCp1252(arg); }
std::string Out(const std::string& text) { return Cp1252ToUtf8(text); }

int Fail(const std::string& message) {
  std::fprintf(stderr, "quillcart: %s\n", message.c_str());
  return 1;
}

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
    std::string problem = AccountNumberProblem(In(*number));
    if (!problem.empty()) {
      g_exit_code = Fail(problem);
      return;
    }
    long status = SetCurrentAccount(In(*number), In(*name));
    g_exit_code = status == kStatusOk ? 0 : Fail("the store refused the account (status " + std::to_string(status) + ")");
  });

  account->add_subcommand("show", "Show the current merchant account")->callback([] {
    std::string current = CurrentAccountNumber();
    if (current.empty()) {
      g_exit_code = Fail("no merchant account is set; use: quillcart account set NUMBER NAME");
      return;
    }
    std::printf("%s\t%s\n", Out(current).c_str(), Out(CurrentAccountName()).c_str());
  });
}

void AddStoreCommands(CLI::App& app) {
  auto* store = app.add_subcommand("store", "Read or write a value of the configuration store");
  store->require_subcommand(1);
  auto args = std::make_shared<StoreArgs>();

  auto* get = store->add_subcommand("get", "Print a value (nothing for a missing one)");
  get->add_flag("--user", args->user, "the user root instead of the machine root");
  get->add_option("KEYPATH", args->key_path)->required();
  get->add_option("NAME", args->name)->required();
  get->callback([args] {
    std::string text;
    long status = ReadRegistryText(args->user ? kUserRoot : kMachineRoot, In(args->key_path), In(args->name), text);
    if (status != kStatusOk && status != kStatusNotFound) {
      g_exit_code = Fail("the store cannot be read (status " + std::to_string(status) + ")");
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
    long status = WriteRegistryText(args->user ? kUserRoot : kMachineRoot, In(args->key_path), In(args->name),
                                    In(args->value));
    if (status == kStatusInvalidParameter) {
      g_exit_code = Fail("the key path is not valid: " + args->key_path);
    } else if (status != kStatusOk) {
      g_exit_code = Fail("the store refused the write (status " + std::to_string(status) + ")");
    }
  });
}

int ExitCode() { return g_exit_code; }

}  // namespace quillcart::cli
