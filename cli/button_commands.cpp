// `button purchase|view-cart|get-orders`: the store buttons without the
// dialogs, through the same model, checks, reader and writer.

#include <memory>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "services/endpoints.h"
#include "services/store.h"
#include "storefront/picture_path.h"
#include "storefront/purchase_fields.h"
#include "storefront/purchase_writer.h"
#include "storefront/store_button.h"

namespace quillcart::cli {
namespace {

// The page editor accepts at most this much button HTML.
constexpr std::size_t kMaxButtonLength = 4095;

// Raw command-line text for one subcommand, still UTF-8; each Run function converts it with In.
// Each subcommand gets its own instance, bound into CLI11 through a shared_ptr. caption and image
// are bound only for view-cart and get-orders, and entries only for purchase.
struct ButtonArgs {
  std::string in;
  std::string out = "-";
  std::string page;
  // Purchase fields in the order given on the command line.
  std::vector<PurchaseFieldEntry> entries;
  std::string caption;
  std::string image;
};

// Writes the finished button, or refuses it when the writer reported a
// problem or the page editor could not take it.
bool FinishButton(const std::string& html, CommandLinePrompter& prompts, const std::string& out) {
  // The prompter's messages are checked before the length, so a problem the writer reported wins
  // over a length refusal. Only the first message is quoted, and the list is emptied by taking it.
  std::vector<std::string> messages = prompts.TakeMessages();
  if (!messages.empty()) {
    Fail(kExitRefused, "the button was not written: " + messages.front());
    return false;
  }
  // Measured in Windows-1252 bytes, before the UTF-8 conversion for standard output: a 4096-byte
  // button is refused.
  if (html.size() > kMaxButtonLength) {
    Fail(kExitRefused, "the button's HTML is " + std::to_string(html.size()) +
                           " characters long, but a page editor takes at most " + std::to_string(kMaxButtonLength) +
                           "; shorten the descriptions, options or quantity discounts");
    return false;
  }
  // The trailing newline is added only for the terminal, so a file holds exactly the button.
  return WriteOutput(out, html + (out == "-" ? "\n" : ""));
}

// Reads the button to edit (--in), or gives the empty text for a new one.
bool ButtonInput(const ButtonArgs& args, std::string& html) {
  html.clear();
  // Without --in the text stays empty, which means a new button. RunStoreButton then starts it
  // from SkeletonForm.
  if (args.in.empty()) return true;
  // After reading, trailing CR and LF are stripped so a file's final line ending does not become
  // part of the button.
  if (!ReadInput(args.in, html)) return false;
  while (!html.empty() && (html.back() == '\n' || html.back() == '\r')) html.pop_back();
  return true;
}

void RunPurchase(const ButtonArgs& args) {
  std::string account, html, page;
  // The account is checked first, so a missing account is reported before any input is read or
  // converted.
  if (!RequireAccount(account) || !ButtonInput(args, html) || !In(args.page, "page location", page)) return;
  std::vector<PurchaseFieldEntry> entries;
  for (const PurchaseFieldEntry& entry : args.entries) {
    PurchaseFieldEntry converted{entry.name, {}};
    // Flag names are kept as given, and only the values are converted. One value that cannot be
    // converted stops the whole command.
    if (!In(entry.text, "--" + entry.name + " value", converted.text)) return;
    entries.push_back(std::move(converted));
  }
  // Installed before the build so anything the build shows through the prompt layer is collected
  // for FinishButton. The previous prompter comes back when this one goes out of scope.
  CommandLinePrompter prompts;
  PurchaseBuild build = BuildPurchaseButton(html, account, page, entries);
  if (!build.problem.empty()) {
    // A problem that names its field names the flag.
    const std::size_t colon = build.problem.find(':');
    // A problem such as "price: ..." whose text before the first colon is a purchase field becomes
    // "--price: ...". Other problems are left as they are.
    const bool names_field = colon != std::string::npos && FindPurchaseField(build.problem.substr(0, colon));
    Fail(kExitRefused, (names_field ? "--" : "") + build.problem);
    return;
  }
  FinishButton(build.html, prompts, args.out);
}

// Button must be constructible from (html, page) and expose caption and image. write renders the
// finished button back into html.
template <typename Button>
void RunStoreButton(const ButtonArgs& args, void (*write)(const Button&, std::string&)) {
  std::string account, html, page, caption, image;
  if (!RequireAccount(account) || !ButtonInput(args, html) || !In(args.page, "page location", page) ||
      !In(args.caption, "caption", caption) || !In(args.image, "image", image))
    return;
  // When neither flag is given, the caption or image read from the edited button, or from the
  // skeleton, is kept and still checked below.
  if (!caption.empty() && !image.empty()) {
    Fail(kExitRefused, "give either --caption or --image, not both");
    return;
  }
  CommandLinePrompter prompts;
  if (html.empty()) html = SkeletonForm(account);
  Button button(html, page);
  if (!caption.empty()) {
    button.caption = caption;
    button.image = false;
  } else if (!image.empty()) {
    button.caption = image;
    button.image = true;
  }
  const std::string field = button.image ? "image" : "caption";
  if (button.caption.find('"') != std::string::npos) {
    Fail(kExitRefused, field + ": a double quote would end the button's field early");
    return;
  }
  // Run for captions as well as images; an empty result means the value was accepted.
  std::string problem = CheckWebImagePath(button.image, PictureFromWeb(button.caption), button.caption);
  if (!problem.empty()) {
    Fail(kExitRefused, field + ": " + problem);
    return;
  }
  write(button, html);
  FinishButton(html, prompts, args.out);
}

void AddCommonOptions(CLI::App* command, const std::shared_ptr<ButtonArgs>& args) {
  command->add_option("--in", args->in, "the button to edit (a file, or - for standard input)");
  // capture_default_str lets the help show the default "-".
  command->add_option("--out", args->out, "where the button goes (a file, or - for standard output)")
      ->capture_default_str();
  command->add_option("--page", args->page, "location of the page the button is for (for relative pictures)");
}

}  // namespace

// Each subcommand's arguments live in a shared_ptr held by its callbacks, so the bound strings
// outlive this function.
void AddButtonCommands(CLI::App& app) {
  auto* button = app.add_subcommand("button", "Write a new store button, or edit one");
  button->require_subcommand(1);

  auto purchase_args = std::make_shared<ButtonArgs>();
  auto* purchase = button->add_subcommand("purchase", "A purchase button for one product");
  AddCommonOptions(purchase, purchase_args);
  for (const PurchaseFieldInfo& field : PurchaseFields()) {
    const std::string name = field.name;
    // Each use is kept in command-line order, so a later flag wins and
    // list fields keep their order.
    CLI::callback_t record = [purchase_args, name](const CLI::results_t& results) {
      for (const std::string& text : results) purchase_args->entries.push_back({name, text});
      return true;
    };
    CLI::Option* option = purchase->add_option("--" + name, record, field.help);
    // A switch may be given bare, which counts as "yes", or with one value.
    if (field.kind == PurchaseFieldKind::kSwitch) option->expected(0, 1)->default_str("yes");
    if (field.kind == PurchaseFieldKind::kList) option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Each use is recorded as it is parsed rather than after parsing, which keeps entries in
    // command-line order across different flags.
    option->trigger_on_parse();
  }
  purchase->callback([purchase_args] { RunPurchase(*purchase_args); });

  auto view_args = std::make_shared<ButtonArgs>();
  auto* view = button->add_subcommand("view-cart", "A button that shows the shopper's cart");
  AddCommonOptions(view, view_args);
  view->add_option("--caption", view_args->caption, "caption of a form button");
  view->add_option("--image", view_args->image, "picture of an image button");
  view->callback([view_args] { RunStoreButton<ViewShopButton>(*view_args, WriteViewShopButton); });

  auto orders_args = std::make_shared<ButtonArgs>();
  auto* orders = button->add_subcommand("get-orders", "A button that fetches the merchant's orders");
  AddCommonOptions(orders, orders_args);
  orders->add_option("--caption", orders_args->caption, "caption of a form button");
  orders->add_option("--image", orders_args->image, "picture of an image button");
  orders->callback([orders_args] { RunStoreButton<GetOrderButton>(*orders_args, WriteGetOrderButton); });
}

}  // namespace quillcart::cli
