// quillcart: the command-line tool over the core, for choosing the merchant
// account and inspecting or mending the configuration store.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Quillcart command-line tool"};
  app.require_subcommand(1);
  quillcart::cli::AddAccountCommands(app);
  quillcart::cli::AddStoreCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return quillcart::cli::ExitCode();
}
