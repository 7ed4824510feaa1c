// Whole pages and sites: `inspect`, `audit`, `convert` and `catalogue`.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "services/endpoints.h"
#include "services/number_formats.h"
#include "services/shell.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "services/typed_fields.h"
#include "settings/security_settings.h"
#include "storefront/button_survey.h"
#include "storefront/catalogue.h"
#include "storefront/field_protection.h"
#include "storefront/html_scanner.h"
#include "storefront/page_convert.h"
#include "storefront/page_price.h"
#include "storefront/purchase_fields.h"

namespace quillcart::cli {
namespace {

namespace fs = std::filesystem;

struct SurveyedPage {
  std::string path;  // as the user named it (UTF-8)
  std::vector<SurveyedButton> buttons;
  // Per button, what the audit found beyond the survey.
  std::vector<std::vector<std::string>> more;
};

// Surveys every store button in the page text against this store's stored private key, current
// account number and the order and retrieve endpoint values, so verdicts such as endpoint and
// protection are judged against this installation.
std::vector<SurveyedButton> SurveyPage(const std::string& page) {
  return SurveyStoreButtons(page, StoredPrivateKey(), CurrentAccountNumber(), ReadProductValue(kOrderEndpointName),
                            ReadProductValue(kRetrieveEndpointName));
}

// Returns the value of the first field whose case-folded name equals `name`, or an empty string
// when no field matches. Only the field side is folded, so `name` must already be lower case. An
// absent field and an empty one look the same to callers.
std::string FieldText(const SurveyedButton& button, const std::string& name) {
  for (const auto& [field, value] : button.fields)
    if (FoldCase(field) == name) return value;
  return {};
}

// What identifies a button to a person: the product, else the caption.
std::string ButtonLabel(const SurveyedButton& button) {
  // A purchase button shows its SKU, with the description added when there is one: sku "A12" with
  // description "Mug" gives "A12 (Mug)". A missing SKU with a description gives " (Mug)".
  if (button.kind == StoreFormKind::kPurchase) {
    std::string sku = FieldText(button, "sku");
    std::string description = FieldText(button, "description");
    return description.empty() ? sku : sku + " (" + description + ")";
  }
  // Other kinds are labelled by the value of their openshopcart or getorders field. Digits are
  // stripped first, so numbered names such as "getorders2" also match. The label is empty when no
  // such field exists.
  for (const auto& [field, value] : button.fields) {
    std::string bare = FoldCase(StripCharacters(field, "0123456789"));
    if (bare == "openshopcart" || bare == "getorders") return value;
  }
  return {};
}

// Turns the survey's verdicts into readable findings in a fixed order: endpoint, merchant,
// protection, then each malformed-field problem. An empty result means the survey itself found
// nothing.
std::vector<std::string> Findings(const SurveyedButton& button) {
  std::vector<std::string> findings;
  if (button.endpoint != EndpointVerdict::kCurrent)
    findings.push_back(std::string(EndpointVerdictName(button.endpoint)) + " endpoint");
  if (button.other_merchant) findings.push_back("another merchant (" + button.merchant + ")");
  // At most one protection finding is added. Verdicts other than these three add nothing here; a
  // plain button is reported only by AuditFindings, and only when the store protects new buttons.
  if (button.protection == ProtectionVerdict::kMismatch) findings.push_back("protection check FAILS: altered");
  else if (button.protection == ProtectionVerdict::kNoKey) findings.push_back("protected, no key here");
  else if (button.protection == ProtectionVerdict::kNoCheck) findings.push_back("protection incomplete");
  for (const std::string& problem : button.problems) findings.push_back("malformed: " + problem);
  return findings;
}

// The survey's findings of button `i` of a page with the audit's own.
std::vector<std::string> AllFindings(const SurveyedPage& page, std::size_t i) {
  // `more` can be shorter than `buttons`, because inspect leaves it empty. The bounds check is
  // therefore needed before appending.
  std::vector<std::string> all = Findings(page.buttons[i]);
  if (i < page.more.size()) all.insert(all.end(), page.more[i].begin(), page.more[i].end());
  return all;
}

// Prints one tab-separated line per button: path:line, kind, label, protection verdict, then the
// findings joined by "; " or the word "ok". With `with_fields`, each field follows on its own
// indented line as name = value; inspect asks for this, audit does not.
void PrintTable(const std::vector<SurveyedPage>& pages, bool with_fields) {
  for (const SurveyedPage& page : pages) {
    for (std::size_t i = 0; i < page.buttons.size(); ++i) {
      const SurveyedButton& button = page.buttons[i];
      const std::vector<std::string> all = AllFindings(page, i);
      std::string findings;
      for (const std::string& finding : all) findings += (findings.empty() ? "" : "; ") + finding;
      // The label and findings pass through Out() before printing; the path is printed as given.
      std::printf("%s:%d\t%s\t%s\t%s\t%s\n", page.path.c_str(), button.line, StoreFormKindName(button.kind),
                  Out(ButtonLabel(button)).c_str(), ProtectionVerdictName(button.protection),
                  findings.empty() ? "ok" : Out(findings).c_str());
      if (with_fields) {
        for (const auto& [name, value] : button.fields)
          std::printf("    %s = %s\n", Out(name).c_str(), Out(value).c_str());
      }
    }
  }
}

// What the audit adds to the survey of one button: a price in the page text
// beside it that is not the price it charges, and a button left plain while
// the store's security mode protects every new one.
std::vector<std::string> AuditFindings(const std::string& page, const SurveyedButton& button, bool protects_new) {
  std::vector<std::string> findings;
  // Only purchase buttons get audit findings; every other kind returns an empty list.
  if (button.kind != StoreFormKind::kPurchase) return findings;
  if (protects_new && button.protection == ProtectionVerdict::kPlain)
    findings.push_back("unprotected, while the store's security mode protects new buttons");
  // A comparison needs both prices to parse. If the price field is missing or unparseable, or no
  // price text is found between the button's offset and FormEnd, the check is skipped without a
  // finding.
  const std::optional<double> price = MoneyNumber(FieldText(button, "price"));
  const std::optional<PagePrice> shown = NearbyPagePrice(page, button.offset, FormEnd(page, button.offset));
  // Amounts within half a cent count as equal. A field of "9.99" against a shown 9.99 passes
  // despite floating-point error, while 9.99 against 10.00 (a difference of 0.01) is reported.
  if (price && shown && !(std::fabs(*price - shown->value) < 0.005))
    findings.push_back("the page says " + shown->text + " beside it, but it charges $" + FormatGeneralNumber(*price));
  return findings;
}

// Builds the whole JSON document in memory and writes it in one call, as
// {"pages":[{"path":...,"buttons":[...]}]}. Each button carries its survey facts, its fields as
// name/value objects, its raw problems, and the same combined findings that the table prints.
void PrintJson(const std::vector<SurveyedPage>& pages) {
  std::string out = "{\"pages\":[";
  bool first_page = true;
  for (const SurveyedPage& page : pages) {
    out += first_page ? "" : ",";
    first_page = false;
    // Only the path is converted from UTF-8 to Windows-1252 here; the button strings go to
    // JsonString as the survey holds them.
    out += "{\"path\":" + JsonString(Utf8ToCp1252(page.path)) + ",\"buttons\":[";
    for (std::size_t index = 0; index < page.buttons.size(); ++index) {
      const SurveyedButton& b = page.buttons[index];
      out += index == 0 ? "" : ",";
      out += "{\"kind\":" + JsonString(StoreFormKindName(b.kind)) + ",\"line\":" + std::to_string(b.line) +
             ",\"action\":" + JsonString(b.action) + ",\"endpoint\":" + JsonString(EndpointVerdictName(b.endpoint)) +
             ",\"merchant\":" + JsonString(b.merchant) + ",\"other_merchant\":" + JsonBool(b.other_merchant) +
             ",\"protected\":" + JsonBool(b.protection != ProtectionVerdict::kPlain) +
             ",\"protection\":" + JsonString(ProtectionVerdictName(b.protection)) + ",\"fields\":[";
      for (std::size_t i = 0; i < b.fields.size(); ++i)
        out += std::string(i ? "," : "") + "{\"name\":" + JsonString(b.fields[i].first) +
               ",\"value\":" + JsonString(b.fields[i].second) + "}";
      out += "],\"problems\":[";
      for (std::size_t i = 0; i < b.problems.size(); ++i) out += std::string(i ? "," : "") + JsonString(b.problems[i]);
      out += "],\"findings\":[";
      const std::vector<std::string> all = AllFindings(page, index);
      for (std::size_t i = 0; i < all.size(); ++i) out += std::string(i ? "," : "") + JsonString(all[i]);
      out += "]}";
    }
    out += "]}";
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
}

// The extension test ignores case, so "INDEX.HTM" counts; files such as ".shtml" or ones with no
// extension do not.
bool IsPageFile(const fs::path& path) {
  std::string extension = FoldCase(path.extension().string());
  return extension == ".html" || extension == ".htm";
}

// One argument holder serves inspect, which uses `path`, and audit, which uses `paths`, `attack`
// and `sandbox_port`; `json` applies to both. `sandbox_port` stays 0 only when --sandbox-port is
// absent, since that option accepts 1 to 65535.
struct SiteArgs {
  std::string path;
  std::vector<std::string> paths;  // audit: pages and folders
  bool json = false;
  bool attack = false;
  int sandbox_port = 0;
};

// On a read failure it returns with nothing printed here. With --json, a page without buttons
// still prints a page entry with an empty buttons array.
void RunInspect(const SiteArgs& args) {
  std::string page;
  if (!ReadInput(args.path, page)) return;
  // A single page with no audit findings, so `more` is empty.
  std::vector<SurveyedPage> pages{{args.path, SurveyPage(page), {}}};
  if (args.json) PrintJson(pages);
  else if (pages[0].buttons.empty()) std::printf("%s: no store buttons\n", args.path.c_str());
  else PrintTable(pages, true);
}

// The pages the audit reads: each named page, and the .htm and .html files
// under each named folder, sorted per folder. False after a message.
bool AuditedFiles(const std::vector<std::string>& paths, std::vector<std::string>& files) {
  // Paths are handled in the order given and duplicates are not removed. A page named twice, or
  // lying inside two named folders, is therefore audited twice.
  for (const std::string& path : paths) {
    std::error_code ec;
    // A named file is taken whatever its extension; only files found inside folders are filtered
    // by IsPageFile.
    if (fs::is_regular_file(path, ec)) {
      files.push_back(path);
      continue;
    }
    if (!fs::is_directory(path, ec)) {
      FailUtf8(kExitFailed, "neither a page nor a folder: " + path);
      return false;
    }
    std::vector<fs::path> found;
    // Walks the whole folder tree and skips subfolders it may not enter. Any other iteration error
    // stops the walk and fails the whole command, rather than auditing a partial list.
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      // An error from the entry's is_regular_file also lands in `ec`, which ends the loop and is
      // then reported as a folder error.
      if (it->is_regular_file(ec) && IsPageFile(it->path())) found.push_back(it->path());
    }
    if (ec) {
      FailUtf8(kExitFailed, "cannot read the folder " + path + ": " + ec.message());
      return false;
    }
    // Sorting is per named folder and by full path, so the order is stable from run to run. Files
    // from earlier arguments still come before those from later ones.
    std::sort(found.begin(), found.end());
    for (const fs::path& file : found) files.push_back(file.string());
  }
  return true;
}

// Gathers the files, then either hands them all to the tamper self-test or surveys each one. In
// the survey path it adds the audit findings and prints the table plus a summary, or JSON.
// Unreadable files are skipped and do not stop the run.
void RunAudit(const SiteArgs& args) {
  std::vector<std::string> files;
  if (!AuditedFiles(args.paths, files)) return;
  // --attack replaces the normal audit entirely; --json has no effect on this path.
  if (args.attack) {
    RunTamperSelfTest(files, args.sandbox_port);
    return;
  }
  // Plain purchase buttons are flagged only when the locally stored security mode uses a key.
  const bool protects_new = ModeUsesKey(SecurityModeFromLevel(ReadAccountValue(kSecurityValueName)));
  std::vector<SurveyedPage> pages;
  int buttons = 0, flagged = 0;
  for (const std::string& file : files) {
    std::string page;
    // A page that cannot be read is skipped. It still counts in the summary's page total, because
    // that total is files.size().
    if (!ReadInput(file, page)) continue;
    SurveyedPage surveyed{file, SurveyPage(page), {}};
    buttons += static_cast<int>(surveyed.buttons.size());
    for (const SurveyedButton& b : surveyed.buttons) {
      // `more` is filled in the same order as `buttons`, which keeps the index pairing that
      // AllFindings relies on.
      surveyed.more.push_back(AuditFindings(page, b, protects_new));
      // A button counts once, however many findings it has.
      flagged += Findings(b).empty() && surveyed.more.back().empty() ? 0 : 1;
    }
    pages.push_back(std::move(surveyed));
  }
  if (args.json) {
    PrintJson(pages);
    return;
  }
  PrintTable(pages, false);
  // For example: "3 pages, 12 store buttons, 2 with findings".
  std::printf("%zu pages, %d store buttons, %d with findings\n", files.size(), buttons, flagged);
}

// An empty `out` means the converted page overwrites the input page.
struct ConvertArgs {
  std::string page;
  std::string to;
  std::string out;
};

void RunConvert(const ConvertArgs& args) {
  // The editor value is checked before the page is read, so a bad value reads nothing.
  if (args.to != "fp" && args.to != "dw") {
    FailUtf8(kExitRefused, "--to takes fp (FrontPage) or dw (Dreamweaver), not " + args.to);
    return;
  }
  std::string page;
  if (!ReadInput(args.page, page)) return;
  CommandLinePrompter prompts;
  // ConvertPage edits `page` in place, with a limit of kPageBufferSize - 1. Any outcome other than
  // kConverted writes nothing and sets the refused exit code, with no message printed here.
  ConvertOutcome outcome = ConvertPage(page, args.to, ModuleFolder("zovcust"), kPageBufferSize - 1);
  if (outcome != ConvertOutcome::kConverted) {
    SetExit(kExitRefused);
    return;
  }
  WriteOutput(args.out.empty() ? args.page : args.out, page);
}

// Exactly one of `out_folder` and `page` must be set; RunCatalogue checks this before anything
// else.
struct CatalogueArgs {
  std::string csv;
  std::string out_folder;
  std::string page;
};

void RunCatalogue(const CatalogueArgs& args) {
  // The two are equally empty only when both or neither were given, and either case is refused.
  if (args.out_folder.empty() == args.page.empty()) {
    FailUtf8(kExitRefused, "give either --out FOLDER (one file per product) or --page PAGE (buttons at its marker)");
    return;
  }
  std::string account;
  if (!RequireAccount(account)) return;
  std::string utf8;
  if (!ReadBytes(args.csv, utf8)) return;
  // A leading UTF-8 byte order mark is dropped, so it does not become part of the first header
  // name.
  if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
  std::vector<CsvRow> rows;
  std::vector<CatalogueProduct> products;
  std::string error;
  // CSV syntax errors and product errors share one message, prefixed with the CSV path, and
  // nothing is written.
  if (!ParseCsv(utf8, rows, error) || !CatalogueProducts(rows, products, error)) {
    FailUtf8(kExitRefused, args.csv + ": " + error);
    return;
  }
  std::string page;
  if (!args.page.empty()) {
    if (!ReadInput(args.page, page)) return;
    // The marker is checked before any button is built, so a page without it is refused up front.
    if (!HasCatalogueMarker(page)) {
      FailUtf8(kExitRefused, args.page + " has no marker " + kCatalogueStartMarker + " where the buttons go");
      return;
    }
  } else {
    std::error_code ec;
    fs::create_directories(args.out_folder, ec);
    // create_directories succeeds quietly when the folder already exists. This is_directory check
    // is what decides, and it also catches a path that exists as a file.
    if (!fs::is_directory(args.out_folder, ec)) {
      FailUtf8(kExitFailed, "cannot make the folder " + args.out_folder);
      return;
    }
  }

  CommandLinePrompter prompts;
  // The prompter is quiet. Whatever it collects is taken per product, and any message from the
  // writer turns that row into a refusal.
  prompts.SetQuiet(true);
  // Progress goes only to an interactive standard error and only for 200 or more products. It is
  // redrawn in place with carriage returns every 100 products.
  const bool show_progress = isatty(STDERR_FILENO) && products.size() >= 200;
  std::vector<std::string> buttons;
  // File names already used in this run, so ProductFileName can keep names distinct when SKUs
  // repeat.
  std::set<std::string> taken;
  int refused = 0, written = 0;
  for (std::size_t i = 0; i < products.size(); ++i) {
    const CatalogueProduct& product = products[i];
    std::vector<PurchaseFieldEntry> entries;
    std::string problem;
    for (const PurchaseFieldEntry& entry : product.entries) {
      // A return of 0 means every character fits Windows-1252; any other value is the position
      // shown in the message. The first bad entry stops the row.
      const std::size_t bad = FirstUnmappableCharacter(entry.text);
      if (bad != 0) {
        problem = entry.name + ": a character Windows-1252 cannot hold at character " + std::to_string(bad);
        break;
      }
      entries.push_back({entry.name, Utf8ToCp1252(entry.text)});
    }
    const std::string location = args.page.empty() ? "" : args.page;
    PurchaseBuild build;
    // Each stage runs only while no earlier stage has found a problem, so a row is refused for its
    // first problem.
    if (problem.empty()) build = BuildPurchaseButton("", account, location, entries);
    if (problem.empty()) problem = build.problem;
    // Messages are taken on every row, refused ones included, so one product's messages never
    // carry over to the next.
    std::vector<std::string> messages = prompts.TakeMessages();
    if (problem.empty() && !messages.empty()) problem = "the writer reported: " + messages.front();
    // For example, a 5000-character button is refused with that length in the message.
    if (problem.empty() && build.html.size() > 4095)
      problem = "the button is " + std::to_string(build.html.size()) + " characters long; a page editor takes 4095";
    if (!problem.empty()) {
      ++refused;
      // When progress is shown, the leading \r makes the refusal start over the progress line.
      std::fprintf(stderr, "%s%s:%d: refused: %s\n", show_progress ? "\r" : "", args.csv.c_str(), product.line,
                   Out(problem).c_str());
      continue;
    }
    if (args.page.empty()) {
      std::string sku;
      for (const PurchaseFieldEntry& entry : entries)
        if (FoldCase(entry.name) == "sku") sku = entry.text;
      // The file name comes from the entry whose case-folded name is "sku"; if several match, the
      // last one wins.
      const std::string name = ProductFileName(sku, taken);
      // A failed write ends the whole command at once. Files already written stay, and no summary
      // is printed.
      if (!WriteOutput((fs::path(args.out_folder) / name).string(), build.html + "\r\n")) return;
    } else {
      buttons.push_back(build.html);
    }
    ++written;
    // With 250 products this shows "100 of 250" and "200 of 250", and the final line after the
    // loop shows "250 of 250".
    if (show_progress && (i + 1) % 100 == 0)
      std::fprintf(stderr, "\r%zu of %zu products", i + 1, products.size());
  }
  if (show_progress) std::fprintf(stderr, "\r%zu of %zu products\n", products.size(), products.size());
  if (!args.page.empty()) {
    // The page is written once, after all rows, with the accepted buttons placed at the marker.
    // Refused rows are simply absent from the list.
    PlaceAtCatalogueMarker(page, buttons);
    if (!WriteOutput(args.page, page)) return;
  }
  std::fprintf(stderr, "quillcart: %d buttons written, %d rows refused\n", written, refused);
  // Refused rows set the refused exit status even though the accepted buttons were written.
  if (refused > 0) SetExit(kExitRefused);
}

}  // namespace

// Registers inspect, audit, convert and catalogue. Each command's arguments live in a shared_ptr
// captured by its callback, so the storage CLI11 fills during parsing outlives this function.
void AddPageCommands(CLI::App& app) {
  auto inspect_args = std::make_shared<SiteArgs>();
  auto* inspect = app.add_subcommand("inspect", "List the store buttons of a page with their fields");
  inspect->add_option("PAGE", inspect_args->path, "the page (- for standard input)")->required();
  inspect->add_flag("--json", inspect_args->json, "JSON for programs");
  inspect->callback([inspect_args] { RunInspect(*inspect_args); });

  auto audit_args = std::make_shared<SiteArgs>();
  auto* audit = app.add_subcommand("audit", "Check every store button of a site, or of single pages");
  audit->add_option("PAGE", audit_args->paths, "pages, or folders whose .htm and .html files are read")->required();
  audit->add_flag("--json", audit_args->json, "JSON for programs");
  audit->add_flag("--attack", audit_args->attack,
                  "try the tampering moves against every purchase button in a local sandbox of the service, "
                  "with this store's account, key and security mode");
  // The range check means a port of 0 cannot be given explicitly.
  audit->add_option("--sandbox-port", audit_args->sandbox_port,
                    "with --attack: use the sandbox already listening on this port of 127.0.0.1 instead of "
                    "starting one")
      ->check(CLI::Range(1, 65535));
  audit->callback([audit_args] { RunAudit(*audit_args); });

  auto convert_args = std::make_shared<ConvertArgs>();
  auto* convert = app.add_subcommand("convert", "Convert a page's store buttons for a page editor");
  convert->add_option("PAGE", convert_args->page, "the page; converted in place unless --out is given")->required();
  convert->add_option("--to", convert_args->to, "fp (FrontPage) or dw (Dreamweaver)")->required();
  convert->add_option("--out", convert_args->out, "write the converted page here (- for standard output)");
  convert->callback([convert_args] { RunConvert(*convert_args); });

  auto catalogue_args = std::make_shared<CatalogueArgs>();
  auto* catalogue = app.add_subcommand("catalogue", "One purchase button per row of a CSV catalogue");
  catalogue->add_option("FILE", catalogue_args->csv, "the catalogue: a header row naming the fields, then one "
                                                     "product per row")
      ->required();
  catalogue->add_option("--out", catalogue_args->out_folder, "a folder: one file per product, named by its SKU");
  catalogue->add_option("--page", catalogue_args->page,
                        std::string("a page: the buttons go after its marker ") + kCatalogueStartMarker);
  catalogue->callback([catalogue_args] { RunCatalogue(*catalogue_args); });
}

}  // namespace quillcart::cli
