// The merchant's account on the hosted service: `orders`.

#include <cstdio>
#include <memory>
#include <string>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "services/command_steps.h"
#include "services/endpoints.h"
#include "services/prompts.h"
#include "services/store.h"

namespace quillcart::cli {

void AddServiceCommands(CLI::App& app) {
  auto open = std::make_shared<bool>(false);
  auto* orders = app.add_subcommand("orders", "The address of the merchant's order list");
  orders->add_flag("--open", *open, "open it in the browser as well");
  orders->callback([open] {
    const std::string account = CurrentAccountNumber();
    if (account.empty()) {
      Fail(kExitFailed, "no merchant account is set; use: quillcart account set NUMBER NAME");
      return;
    }
    WriteEndpointDefaults();
    const std::string address = OrderListAddress(account);
    std::printf("%s\n", Out(address).c_str());
    if (*open) LaunchDesktopOpener(address);
  });
}

}  // namespace quillcart::cli
