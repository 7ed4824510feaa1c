// quillcart: the command-line tool over the core. Every store action without
// a dialog: the merchant account and the configuration store, store buttons,
// catalogues, page conversion and site audits.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "quillcart_version.h"

namespace quillcart::cli {
namespace {

// The subcommand the parse reached, for suggestions.
CLI::App* DeepestParsed(CLI::App* app) {
  for (CLI::App* sub : app->get_subcommands()) return DeepestParsed(sub);
  return app;
}

std::vector<std::string> NamesOf(CLI::App* app) {
  std::vector<std::string> names;
  for (CLI::App* sub : app->get_subcommands({})) names.push_back(sub->get_name());
  for (const CLI::Option* option : app->get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// The first word that names no command where a command was due, with the
// nearest command there.
void SuggestCommand(CLI::App& app, int argc, char** argv) {
  CLI::App* at = &app;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.empty() || word[0] == '-') return;
    CLI::App* next = nullptr;
    for (CLI::App* sub : at->get_subcommands({}))
      if (sub->get_name() == word) next = sub;
    if (!next) {
      std::string nearest = NearestName(word, NamesOf(at));
      if (!nearest.empty()) std::fprintf(stderr, "quillcart: unknown command %s; did you mean %s?\n", word.c_str(),
                                         nearest.c_str());
      return;
    }
    at = next;
  }
}

// "did you mean Y?" for each word the parse left.
void SuggestNearest(CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    SuggestCommand(app, argc, argv);
    return;
  }
  CLI::App* at = DeepestParsed(&app);
  std::string what = error.what();
  std::size_t colon = what.find(": ");
  if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr || colon == std::string::npos) return;
  std::istringstream words(what.substr(colon + 2));
  std::string word;
  while (words >> word) {
    std::string name = word.substr(0, word.find('='));
    std::string nearest = NearestName(name, NamesOf(at));
    if (!nearest.empty()) std::fprintf(stderr, "quillcart: did you mean %s?\n", nearest.c_str());
  }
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
    std::fputs(command->help().c_str(), stdout);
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
    std::fprintf(stderr, "quillcart: %s\n", e.what());
    SuggestNearest(app, e, argc, argv);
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
