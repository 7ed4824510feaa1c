#pragma once

#include <CLI/CLI.hpp>

namespace quillcart::cli {

// `account set NUMBER NAME`, `account show`.
void AddAccountCommands(CLI::App& app);

// `store get [--user] KEYPATH NAME`, `store set [--user] KEYPATH NAME VALUE`.
void AddStoreCommands(CLI::App& app);

// The exit code of the command that ran.
int ExitCode();

}  // namespace quillcart::cli
