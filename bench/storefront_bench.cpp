// The storefront core: scanning one button, a write-then-read round trip of
// a purchase button, the page conversion on pages of 100 KB and 500 KB
// holding 10, 100 and 500 buttons, so the growth with page size and with
// button count can be read off, and the survey of 1 MB and 10 MB pages.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "services/endpoints.h"
#include "services/prompts.h"
#include "services/store.h"
#include "storefront/button_survey.h"
#include "storefront/catalogue.h"
#include "storefront/html_scanner.h"
#include "storefront/page_convert.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_fields.h"
#include "storefront/purchase_writer.h"
#include "tests/support/accepting_prompts.h"

namespace {

using namespace quillcart;

// A store of its own with a merchant account, for the writer's reads.
class StorefrontStore {
 public:
  StorefrontStore() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillcart-sfbench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
    setenv("QUILLCART_STORE", (folder_ + "/store.db").c_str(), 1);
    WriteProductValue("CurrentSerial", "1234");
    WriteProductValue("CurrentCompany", "Acme Widgets");
    WriteEndpointDefaults();
  }
  ~StorefrontStore() {
    unsetenv("QUILLCART_STORE");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::string folder_;
};

PurchaseButton FullButton() {
  PurchaseButton b;
  b.caption = "Add to Shopping Cart";
  b.sku = "MUG-BLUE-12";
  b.description = "Blue mug, twelve ounces";
  b.price = 12.5;
  b.weight = 1.25;
  b.quantity_box = true;
  b.quantity_discount = true;
  b.quantity_discounts = "10-11.50;25-10.00;100-9.00;";
  b.personal_message = "Name to engrave";
  b.message_columns = 30;
  b.message_rows = 2;
  const char* sizes[] = {"Small", "Medium", "Large", "Extra large"};
  const char* colours[] = {"Blue", "Red", "Green", "Black", "White", "Yellow"};
  for (int i = 0; i < 4; ++i) b.AddOption("Size", sizes[i], i * 1.5);
  for (int i = 0; i < 6; ++i) b.AddOption("Colour", colours[i], i % 2 ? 0.75 : 0);
  for (int i = 0; i < 30; ++i) b.AddOption("Engraving font", "Font " + std::to_string(i), 0.25);
  return b;
}

// A written button of about 4 KB.
std::string FourKilobyteButton() {
  StorefrontStore store;
  std::string html = SkeletonForm("1234");
  WritePurchaseButton(FullButton(), html);
  while (html.size() < 4096) html.insert(0, "<p class=\"intro\">Our finest mug.</p>\r\n");
  return html;
}

void BM_LoadButton(benchmark::State& state) {
  const std::string html = FourKilobyteButton() + " ";
  oxmHTML scanner;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scanner.Load(html));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_LoadButton);

void BM_LoadButtonFreshScanner(benchmark::State& state) {
  const std::string html = FourKilobyteButton() + " ";
  for (auto _ : state) {
    oxmHTML scanner;
    benchmark::DoNotOptimize(scanner.Load(html));
  }
}
BENCHMARK(BM_LoadButtonFreshScanner);

void BM_WriteThenReadPurchaseButton(benchmark::State& state) {
  StorefrontStore store;
  const PurchaseButton button = FullButton();
  const std::string skeleton = SkeletonForm("1234");
  for (auto _ : state) {
    std::string html = skeleton;
    WritePurchaseButton(button, html);
    PurchaseButton read(html, "c:\\");
    benchmark::DoNotOptimize(read.option_count);
  }
}
BENCHMARK(BM_WriteThenReadPurchaseButton)->Unit(benchmark::kMicrosecond);

// A page of `bytes` with `buttons` wrapped forms of the three kinds spread
// through designer text.
std::string Page(std::size_t bytes, int buttons) {
  const std::string forms[] = {
      "<zovpur><form method=\"POST\" action=\"http://" + LegacyOrderText() +
          "\"><input type=\"submit\" name=\"additem\" value=\"Buy\">"
          "<input type=\"hidden\" name=\"sku\" value=\"B1\"></form></zovpur>",
      "<!--webbot bot=\"zovshop\" startspan clientside -->\r\n<form method=\"POST\" action=\"x\">"
      "<input type=\"submit\" name=\"openshopcart\" value=\"Cart\"></form>"
      "<!--webbot bot=\"zovshop\" endspan -->\r\n",
      "<zovgetorder><form method=\"POST\" action=\"https://h/g/getorders.dll\">"
      "<input type=\"submit\" name=\"getorders\" value=\"Orders\"></form></zovgetorder>"};
  std::size_t form_bytes = 0;
  for (int i = 0; i < buttons; ++i) form_bytes += forms[i % 3].size();
  const std::string filler = "<p>Designer text with <b>markup</b> and a <a href=\"x.htm\">link</a>.</p>\r\n";
  const std::size_t gap = bytes > form_bytes ? (bytes - form_bytes) / static_cast<std::size_t>(buttons + 1) : 0;
  std::string page;
  page.reserve(bytes + 1024);
  auto fill = [&](std::size_t n) {
    std::size_t target = page.size() + n;
    while (page.size() + filler.size() <= target) page += filler;
    page.append(target - page.size(), ' ');
  };
  for (int i = 0; i < buttons; ++i) {
    fill(gap);
    page += forms[i % 3];
  }
  fill(bytes > page.size() ? bytes - page.size() : 0);
  return page;
}

void BM_ConvertPage(benchmark::State& state) {
  testing::AcceptingPrompter yes;
  const std::string page = Page(static_cast<std::size_t>(state.range(0)) * 1000,
                                static_cast<int>(state.range(1)));
  const std::string editor = state.range(2) ? "fp" : "dw";
  for (auto _ : state) {
    std::string text = page;
    benchmark::DoNotOptimize(ConvertPage(text, editor, "/usr/lib/quillcart/", kPageBufferSize - 1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
// The largest page is 450 KB: a page longer than the 500,000-byte buffer is
// refused before any work.
BENCHMARK(BM_ConvertPage)
    ->ArgNames({"kb", "buttons", "fp"})
    ->ArgsProduct({{100, 450}, {10, 100, 500}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Conversion growth: a 90 KB and a 450 KB page with a button every 9 KB,
// converted for the FrontPage editor. Linear work makes the 450 KB page take
// about five times as long (scripts/bench-ratios.sh prints the ratio).
void BM_ConvertGrowth(benchmark::State& state) {
  testing::AcceptingPrompter yes;
  const int kb = static_cast<int>(state.range(0));
  const std::string page = Page(static_cast<std::size_t>(kb) * 1000, kb / 9);
  for (auto _ : state) {
    std::string text = page;
    if (ConvertPage(text, "fp", "/usr/lib/quillcart/", kPageBufferSize - 1) != ConvertOutcome::kConverted)
      state.SkipWithError("the page was not converted");
    benchmark::DoNotOptimize(text.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ConvertGrowth)->ArgName("kb")->Arg(90)->Arg(450)->Unit(benchmark::kMillisecond);

// Surveying a page for its store buttons, as inspect and audit do: pages of
// 1 MB and 10 MB with a written purchase button every 4 KB. Linear work
// makes the larger page take ten times as long.
void BM_SurveyGrowth(benchmark::State& state) {
  StorefrontStore store;
  std::string button = SkeletonForm("1234");
  WritePurchaseButton(FullButton(), button);
  const std::string filler = "<p>Designer text with <b>markup</b> and a <a href=\"x.htm\">link</a>.</p>\r\n";
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1000 * 1000;
  std::string page;
  page.reserve(bytes + 8192);
  while (page.size() < bytes) {
    for (std::size_t gap = 0; gap + button.size() < 4096; gap += filler.size()) page += filler;
    page += button;
  }
  std::size_t found = 0;
  for (auto _ : state) {
    found = SurveyStoreButtons(page, "", "1234", "", "").size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["buttons"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_SurveyGrowth)->ArgName("mb")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A catalogue of `rows` products, each with options and breaks, written as
// the command line's catalogue does: parsed, built by the dialog's core and
// placed into one page. The time should grow in step with the rows.
void BM_Catalogue(benchmark::State& state) {
  StorefrontStore store;
  testing::AcceptingPrompter quiet;
  std::string csv = "sku,description,price,weight,option,option2,break\n";
  for (int64_t i = 0; i < state.range(0); ++i) {
    const std::string n = std::to_string(i);
    csv += "SKU-" + n + ",\"Product " + n + ", boxed\"," + std::to_string(1 + i % 50) + ".25,1.5,Size:Small,Size:Large:2,10:" +
           std::to_string(i % 50) + ".00\n";
  }
  for (auto _ : state) {
    std::vector<CsvRow> rows;
    std::vector<CatalogueProduct> products;
    std::string error;
    ParseCsv(csv, rows, error);
    CatalogueProducts(rows, products, error);
    std::vector<std::string> buttons;
    std::set<std::string> taken;
    for (const CatalogueProduct& product : products) {
      PurchaseBuild build = BuildPurchaseButton("", "1234", "", product.entries);
      ProductFileName(product.entries.front().text, taken);
      buttons.push_back(std::move(build.html));
    }
    std::string page = std::string(kCatalogueStartMarker);
    PlaceAtCatalogueMarker(page, buttons);
    benchmark::DoNotOptimize(page.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Catalogue)->Arg(250)->Arg(1000)->Arg(4000)->Iterations(1)->Complexity(benchmark::oN)->Unit(
    benchmark::kMillisecond);

}  // namespace
