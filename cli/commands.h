#pragma once

// The commands of the command-line tool, each group adding its subcommands
// to the application. Exit codes and shared helpers: cli/cli_support.h.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace quillcart::cli {

// `account set NUMBER NAME`, `account show`.
void AddAccountCommands(CLI::App& app);

// `store get [--user] KEYPATH NAME`, `store set [--user] KEYPATH NAME VALUE`.
void AddStoreCommands(CLI::App& app);

// `button purchase|view-cart|get-orders`: a new button from flags, or one
// read with --in edited by them.
void AddButtonCommands(CLI::App& app);

// `inspect PAGE`, `audit PAGE|FOLDER... [--attack]`, `convert PAGE --to
// fp|dw`, `catalogue FILE.csv --out FOLDER | --page PAGE`.
void AddPageCommands(CLI::App& app);

// The tamper self-test over `files`: every purchase button's moves posted to
// the local sandbox on `sandbox_port` (0: one started with the store's
// account, key and security mode), each result printed. Exit 1 when a move
// was accepted at a wrong amount.
void RunTamperSelfTest(const std::vector<std::string>& files, int sandbox_port);

// `orders`, and `checkout create|download|upload`.
void AddServiceCommands(CLI::App& app);

// `shipping|colors|security show|set|upload`: the store settings.
void AddSettingsCommands(CLI::App& app);
void AddSecurityCommands(CLI::App& app);

}  // namespace quillcart::cli
