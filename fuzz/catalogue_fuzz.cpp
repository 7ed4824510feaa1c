// Catalogue CSV on any bytes: the table, its products and their fields, the
// buttons built from them (one input in eight, the build reads the store),
// their file names and their place in a page. Rows keep the lines they
// start on; file names stay plain and distinct; placing the same buttons
// twice gives the same page.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "storefront/catalogue.h"
#include "storefront/purchase_fields.h"
#include "storefront/purchase_form_values.h"

using namespace quillcart;

namespace {

bool PlainFileName(const std::string& name) {
  if (name.size() < 6 || name[0] == '.' || name.compare(name.size() - 5, 5, ".html") != 0) return false;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseTemporaryStore();
  WriteProductValue("CurrentSerial", "1234");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<CsvRow> rows;
  std::string error;
  if (!ParseCsv(text, rows, error)) {
    if (error.find("line ") == std::string::npos) std::abort();
    return 0;
  }
  int line = 1;
  for (const CsvRow& row : rows) {
    if (row.line < line || row.cells.empty()) std::abort();
    line = row.line;
  }

  std::vector<CatalogueProduct> products;
  if (!CatalogueProducts(rows, products, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (products.size() + 1 != rows.size()) std::abort();

  std::set<std::string> taken;
  std::vector<std::string> buttons;
  for (const CatalogueProduct& product : products) {
    PurchaseFormValues values;
    if (ApplyPurchaseFields(product.entries, values).empty()) MarkupProblem(values);
    const std::size_t names = taken.size();
    const std::string name = ProductFileName(values.sku, taken);
    if (!PlainFileName(name) || taken.size() != names + 1) std::abort();
    if (values.sku.find("<!--") == std::string::npos) buttons.push_back(values.sku);
  }
  if (!products.empty() && data[0] % 8 == 0) {
    const PurchaseBuild build = BuildPurchaseButton("", "1234", "", products.front().entries);
    if (build.html.empty() == build.problem.empty()) std::abort();
  }

  std::string page = text;
  if (PlaceAtCatalogueMarker(page, buttons)) {
    const std::string folded = FoldCase(page);
    if (folded.find(FoldCase(kCatalogueEndMarker)) == std::string::npos) std::abort();
    std::string again = page;
    if (!PlaceAtCatalogueMarker(again, buttons) || again != page) std::abort();
  } else if (page != text) {
    std::abort();
  }
  return 0;
}
