#pragma once

#include <CLI/CLI.hpp>

namespace quillcart::cli {

// `account set NUMBER NAME`, `account show`.
void AddAccountCommands(CLI::App& app);

// `store get [--user] KEYPATH NAME`, `store set [--user] KEYPATH NAME VALUE`.
void AddStoreCommands(CLI::App& app);

// Exit codes: 0 success, 1 the store failed (or holds no account to show),
// 2 the input was refused; a message on standard error says why. Command-line syntax errors keep the
// codes of the parser.
constexpr int kExitOk = 0;
constexpr int kExitStoreFailed = 1;
constexpr int kExitRefused = 2;

// The exit code of the command that ran.
int ExitCode();

}  // namespace quillcart::cli
