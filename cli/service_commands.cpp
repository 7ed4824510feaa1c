// The merchant's account on the hosted service: `orders`, and
// `checkout create|download|upload`, through the checkout page generator and
// transfer the dialogs use.

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "checkout/checkout_page.h"
#include "checkout/checkout_transfer.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "services/command_steps.h"
#include "services/endpoints.h"
#include "services/prompts.h"
#include "services/store.h"

namespace quillcart::cli {
namespace {

// The choices of the checkout dialog as flags.
struct CheckoutArgs {
  // The defaults are FrontPage output, standard output, the default caption and no real time
  // processing.
  std::string editor = "fp";
  std::string out = "-";
  std::string confirm_caption = kDefaultConfirmCaption;
  bool international = false;
  std::string processing = "none";
  // When `required` or `payment_types` is empty, CheckoutOptions keeps its own defaults, because
  // RunCreate ticks boxes only when words are given.
  std::vector<std::string> required;
  std::vector<std::string> payment_types;
  std::string page;
};

// Real time processing as the dialog lists it; only the last takes
// electronic checks.
const std::vector<std::string> kProcessingWords = {"none", "oxmoor", "authorizenet"};
// The box word for electronic checks, which TickBoxes accepts only with authorizenet processing.
constexpr const char* kElectronicCheckWord = "electronic-check";

// One plain word per box caption, in box order, so entry i of the result names box i.
template <std::size_t N>
std::vector<std::string> BoxWords(const std::array<CheckoutBox, N>& boxes) {
  std::vector<std::string> words;
  for (const CheckoutBox& box : boxes) words.push_back(PlainWord(box.caption));
  return words;
}

// Ticks the boxes named in `words` ("none" ticks nothing). The electronic
// check box exists only with AuthorizeNet processing.
template <std::size_t N>
bool TickBoxes(const std::vector<std::string>& words, const std::array<CheckoutBox, N>& boxes, bool electronic,
               const std::string& flag, std::array<bool, N>& ticked) {
  // Every box is cleared first. Giving the flag therefore replaces the defaults wholly: naming two
  // boxes ticks only those two.
  ticked.fill(false);
  const std::vector<std::string> names = BoxWords(boxes);
  for (const std::string& word : words) {
    // "none" is skipped wherever it appears, so "none" alone leaves every box unticked.
    if (word == "none") continue;
    std::size_t i = 0;
    while (i < names.size() && names[i] != word) ++i;
    // For an unknown word, NearestName offers the closest box word when it finds one.
    if (i == names.size()) {
      std::string nearest = NearestName(word, names);
      FailUtf8(kExitRefused, flag + ": there is no box " + word + (nearest.empty() ? "" : "; did you mean " + nearest + "?"));
      return false;
    }
    // This check comes after the word is matched, so a misspelling is reported as an unknown box
    // first.
    if (word == kElectronicCheckWord && !electronic) {
      FailUtf8(kExitRefused, flag + ": electronic checks are taken only with --processing authorizenet");
      return false;
    }
    ticked[i] = true;
  }
  return true;
}

// Validates the caption, builds the options, ticks any named boxes, generates the page for the
// chosen editor and account, then writes it.
void RunCreate(const CheckoutArgs& args) {
  std::string account, caption;
  if (!RequireAccount(account) || !In(args.confirm_caption, "confirm order button caption", caption)) return;
  if (caption.empty()) {
    FailUtf8(kExitRefused, "--confirm-caption: the confirm order button needs a caption");
    return;
  }
  // The limit applies to the caption's size in bytes after In() has read it.
  if (caption.size() > static_cast<std::size_t>(kConfirmCaptionMaxLength)) {
    FailUtf8(kExitRefused, "--confirm-caption: the caption takes at most " + std::to_string(kConfirmCaptionMaxLength) +
                               " characters");
    return;
  }
  if (caption.find('"') != std::string::npos) {
    FailUtf8(kExitRefused, "--confirm-caption: a double quote would end the button's caption early");
    return;
  }
  CheckoutOptions options;
  options.confirm_caption = caption;
  options.international = args.international;
  // Here, the processing choice only decides whether the electronic check box may be ticked.
  const bool electronic = args.processing == "authorizenet";
  if (!args.required.empty() &&
      !TickBoxes(args.required, kRequiredFieldBoxes, electronic, "--required", options.required))
    return;
  if (!args.payment_types.empty() &&
      !TickBoxes(args.payment_types, kPaymentTypeBoxes, electronic, "--payment-types", options.payments))
    return;
  const std::string page = CheckoutPage(options, args.editor, CurrentCheckoutAccount(), ShippingPictureFolder());
  WriteOutput(args.out, page);
}

// Fetches the page held by the service and writes it out. An empty result means the fetch failed.
void RunDownload(const CheckoutArgs& args) {
  std::string account;
  if (!RequireAccount(account)) return;
  CommandLinePrompter prompts;
  // A file takes a page of any length; the editor's buffer does not apply.
  const std::string page = DownloadCheckoutPage(account, std::numeric_limits<std::size_t>::max());
  if (page.empty()) {
    SetExit(kExitFailed);  // the reason is already on standard error
    return;
  }
  WriteOutput(args.out, page);
}

void RunUpload(const CheckoutArgs& args) {
  // "-" is refused because standard input is needed for the password.
  if (args.page == "-") {
    FailUtf8(kExitRefused, "the password comes on standard input: give the page as a file");
    return;
  }
  std::string account, page;
  if (!RequireAccount(account) || !ReadBytes(args.page, page)) return;
  CommandLinePrompter prompts;
  // UploadCheckoutPage reports its own reasons; only the exit code is set here.
  if (!UploadCheckoutPage(account, page)) SetExit(kExitFailed);
}

// One CheckoutArgs is shared by create, download and upload; require_subcommand(1) means only one
// of them runs.
void AddCheckoutCommands(CLI::App& app) {
  auto* checkout = app.add_subcommand("checkout", "The checkout page: write a new one, or move it to and from the service");
  checkout->require_subcommand(1);
  auto args = std::make_shared<CheckoutArgs>();

  auto* create = checkout->add_subcommand("create", "Write a new checkout page for the current merchant account");
  create->add_option("--editor", args->editor, "the page editor it is for: fp or dw")
      ->check(CLI::IsMember({"fp", "dw"}))
      ->capture_default_str();
  create->add_option("--out", args->out, "where the page goes (a file, or - for standard output)")
      ->capture_default_str();
  create->add_option("--confirm-caption", args->confirm_caption, "confirm order button caption")
      ->capture_default_str();
  create->add_flag("--international", args->international, "allow international shipments");
  create->add_option("--processing", args->processing, "real time processing: none, oxmoor or authorizenet")
      ->check(CLI::IsMember(kProcessingWords))
      ->capture_default_str();
  std::string required_help = "the required fields, from: ";
  for (const std::string& word : BoxWords(kRequiredFieldBoxes)) required_help += word + " ";
  // The ',' delimiter splits a value such as "a,b" into two words, and a repeated flag adds to the
  // list.
  create->add_option("--required", args->required, required_help + "(or none; default: all but electronic-check)")
      ->delimiter(',');
  std::string payment_help = "the payment types offered, from: ";
  for (const std::string& word : BoxWords(kPaymentTypeBoxes)) payment_help += word + " ";
  create->add_option("--payment-types", args->payment_types, payment_help + "(default: every card)")->delimiter(',');
  create->callback([args] { RunCreate(*args); });

  auto* download = checkout->add_subcommand("download", "Fetch the checkout page held in the merchant account");
  download->add_option("--out", args->out, "where the page goes (a file, or - for standard output)")
      ->capture_default_str();
  download->callback([args] { RunDownload(*args); });

  auto* upload = checkout->add_subcommand("upload", "Send a checkout page to the merchant account");
  upload->add_option("PAGE", args->page, "the page (a file)")->required();
  upload->callback([args] { RunUpload(*args); });
}

}  // namespace

void AddServiceCommands(CLI::App& app) {
  // The flag's bool lives in a shared_ptr so that the callback, which runs after parsing, reads
  // the parsed value.
  auto open = std::make_shared<bool>(false);
  auto* orders = app.add_subcommand("orders", "The address of the merchant's order list");
  orders->add_flag("--open", *open, "open it in the browser as well");
  orders->callback([open] {
    std::string account;
    if (!RequireAccount(account)) return;
    // The address is printed before the browser is tried, so it is shown even when opening fails.
    const std::string address = OrderListAddress(account);
    std::printf("%s\n", Out(address).c_str());
    std::string failure;
    if (*open && !LaunchDesktopOpener(address, &failure)) {
      Fail(kExitFailed, "the browser could not be opened: " + failure);
    }
  });
  AddCheckoutCommands(app);
}

}  // namespace quillcart::cli
