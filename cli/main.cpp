// quillcart: the command-line tool over the core. Every store action without
// a dialog: the merchant account and the configuration store, store buttons,
// catalogues, page conversion and site audits.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "quillcart_version.h"

namespace quillcart::cli {
namespace {

std::vector<std::string> NamesOf(CLI::App* app) {
  std::vector<std::string> names;
  for (CLI::App* sub : app->get_subcommands({})) names.push_back(sub->get_name());
  for (const CLI::Option* option : app->get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// Follows the words of the command line through the commands and their
// flags; the first word that names no command where a command was due, or
// no flag of the command it stands in, is reported with the nearest name
// there. False when every word was known.
bool ReportUnknownWord(CLI::App& app, int argc, char** argv) {
  CLI::App* at = &app;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return false;
    // "-5" is a number, not a flag.
    if (word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9')) {
      const std::string name = word.substr(0, word.find('='));
      const CLI::Option* option = at->get_option_no_throw(name);
      if (!option) {
        const std::string nearest = NearestName(name, NamesOf(at));
        FailUtf8(kExitRefused, "unknown flag " + name + (path.empty() ? "" : " for" + path) +
                                   (nearest.empty() ? "" : "; did you mean " + nearest + "?"));
        return true;
      }
      // A flag that takes a value takes the next word unless it has one.
      if (word.find('=') == std::string::npos && option->get_expected_min() > 0) ++i;
      continue;
    }
    CLI::App* next = nullptr;
    for (CLI::App* sub : at->get_subcommands({}))
      if (sub->get_name() == word) next = sub;
    if (next) {
      at = next;
      path += " " + word;
      continue;
    }
    bool positionals = false;
    for (const CLI::Option* option : at->get_options()) positionals = positionals || option->get_positional();
    if (!positionals && !at->get_subcommands({}).empty()) {
      const std::string nearest = NearestName(word, NamesOf(at));
      FailUtf8(kExitRefused, "unknown command " + word + (nearest.empty() ? "" : "; did you mean " + nearest + "?"));
      return true;
    }
  }
  return false;
}

CLI::App* FindCommand(CLI::App& app, const std::vector<std::string>& path, std::string& unknown) {
  CLI::App* at = &app;
  for (const std::string& word : path) {
    CLI::App* next = nullptr;
    for (CLI::App* sub : at->get_subcommands({}))
      if (sub->get_name() == word) next = sub;
    if (!next) {
      unknown = word;
      return at;
    }
    at = next;
  }
  return at;
}

void AddHelpCommand(CLI::App& app) {
  auto words = std::make_shared<std::vector<std::string>>();
  auto* help = app.add_subcommand("help", "Show the help of a command: quillcart help button purchase");
  help->add_option("COMMAND", *words, "the command");
  help->callback([&app, words] {
    std::string unknown;
    CLI::App* command = FindCommand(app, *words, unknown);
    if (!unknown.empty()) {
      std::string nearest = NearestName(unknown, NamesOf(command));
      FailUtf8(kExitRefused, "there is no command " + unknown + (nearest.empty() ? "" : "; did you mean " + nearest + "?"));
      return;
    }
    // The usage line names the whole command, as its own --help does.
    std::string prefix;
    for (CLI::App* parent = command->get_parent(); parent != nullptr; parent = parent->get_parent()) {
      prefix = parent->get_name() + (prefix.empty() ? "" : " ") + prefix;
    }
    std::fputs(command->help(prefix).c_str(), stdout);
  });
}

// The bash completion script: commands and flags at each level, file names
// elsewhere.
std::string BashCompletion(CLI::App& app) {
  std::string known, cases;
  std::function<void(CLI::App*, const std::string&)> walk = [&](CLI::App* at, const std::string& path) {
    std::string words;
    for (const std::string& name : NamesOf(at)) words += (words.empty() ? "" : " ") + name;
    cases += "    \"" + path + "\") words=\"" + words + "\" ;;\n";
    for (CLI::App* sub : at->get_subcommands({})) {
      const std::string sub_path = path + "/" + sub->get_name();
      known += (known.empty() ? "" : "|") + sub_path;
      walk(sub, sub_path);
    }
  };
  walk(&app, "");
  return "# bash completion for quillcart\n"
         "_quillcart() {\n"
         "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" path=\"\" words=\"\" i\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case \"$path/${COMP_WORDS[i]}\" in\n"
         "      " + known + ") path=\"$path/${COMP_WORDS[i]}\" ;;\n"
         "    esac\n"
         "  done\n"
         "  case \"$path\" in\n" + cases +
         "  esac\n"
         "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
         "}\n"
         "complete -o default -o bashdefault -F _quillcart quillcart\n";
}

void AddCompletionCommand(CLI::App& app) {
  auto* completion = app.add_subcommand("completion", "Print the shell completion script");
  auto shell = std::make_shared<std::string>();
  completion->add_option("SHELL", *shell, "bash")->required();
  completion->callback([&app, shell] {
    if (*shell != "bash") {
      FailUtf8(kExitRefused, "completion is written for bash only, not " + *shell);
      return;
    }
    std::fputs(BashCompletion(app).c_str(), stdout);
  });
}

int Run(int argc, char** argv) {
  CLI::App app{"Quillcart command-line tool: store buttons, catalogues, pages and the merchant's store"};
  app.name("quillcart");
  app.set_version_flag("--version", std::string("quillcart ") + QUILLCART_FILE_VERSION);
  app.require_subcommand(1);
  AddAccountCommands(app);
  AddStoreCommands(app);
  AddButtonCommands(app);
  AddPageCommands(app);
  AddServiceCommands(app);
  AddSettingsCommands(app);
  AddHelpCommand(app);
  AddCompletionCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    // --help and --version.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // CLI11's own exit codes never leave: every refusal of the command line
    // is a usage error.
    if (!ReportUnknownWord(app, argc, argv)) std::fprintf(stderr, "quillcart: %s\n", e.what());
    std::fprintf(stderr, "Run 'quillcart --help' (or 'quillcart help COMMAND') for the commands and flags.\n");
    return kExitRefused;
  }
  return ExitCode();
}

}  // namespace
}  // namespace quillcart::cli

int main(int argc, char** argv) {
  try {
    return quillcart::cli::Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillcart: %s\n", e.what());
    return quillcart::cli::kExitFailed;
  }
}
