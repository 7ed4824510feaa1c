/*
 * Turns CSV text into rows, turns the rows into catalogue products keyed by the header's field
 * names, and places written buttons between a page's catalogue markers. ProductFileName hands out
 * distinct file names for per-product pages. CatalogueProducts takes the first row that ParseCsv
 * produced as the header.
 */
#include "storefront/catalogue.h"

#include "services/text_ops.h"
#include "storefront/text_search.h"

namespace quillcart {

bool ParseCsv(const std::string& text, std::vector<CsvRow>& rows, std::string& error) {
  rows.clear();
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    CsvRow row;
    row.line = line;
    bool row_done = false;
    while (!row_done) {
      std::string cell;
      // Only a quote as a cell's first character opens a quoted cell; a quote later in an unquoted
      // cell is kept as text.
      if (i < n && text[i] == '"') {
        const int cell_line = line;
        ++i;
        while (true) {
          if (i >= n) {
            error = "line " + std::to_string(cell_line) + ": a quoted cell never ends";
            return false;
          }
          if (text[i] == '"') {
            // A doubled quote inside quotes stands for one quote, so "b""c" gives b"c.
            if (i + 1 < n && text[i + 1] == '"') {
              cell += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          // Line breaks inside quotes stay in the cell but still advance the line count, so later
          // rows report their true line.
          if (text[i] == '\n') ++line;
          cell += text[i++];
        }
        if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          error = "line " + std::to_string(line) + ": text after a closing quote";
          return false;
        }
      } else {
        while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') cell += text[i++];
      }
      row.cells.push_back(std::move(cell));
      if (i < n && text[i] == ',') {
        ++i;
        continue;
      }
      // A CR alone, not followed by LF, also ends the row, but no line is counted for it.
      if (i < n && text[i] == '\r') ++i;
      if (i < n && text[i] == '\n') {
        ++i;
        ++line;
      }
      row_done = true;
    }
    // A blank line parses as one empty cell and is dropped; a line holding only "," has two empty
    // cells and is kept.
    const bool blank = row.cells.size() == 1 && row.cells[0].empty();
    if (!blank) rows.push_back(std::move(row));
  }
  return true;
}

bool CatalogueProducts(const std::vector<CsvRow>& rows, std::vector<CatalogueProduct>& products,
                       std::string& error) {
  products.clear();
  if (rows.empty()) {
    error = "the catalogue is empty: its first row must name the fields (sku,description,price,weight,...)";
    return false;
  }
  const std::vector<std::string>& header = rows[0].cells;
  for (const std::string& name : header) {
    // Trailing spaces are trimmed only for this check, so entries carry the header text as
    // written; an empty header name passes.
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (!trimmed.empty() && !FindPurchaseField(trimmed)) {
      error = "line " + std::to_string(rows[0].line) + ": the header names no field \"" + name + "\"";
      return false;
    }
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    CatalogueProduct product;
    product.line = rows[r].line;
    const std::vector<std::string>& cells = rows[r].cells;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (cells[c].empty()) continue;
      // A cell without a header column gets an empty name, which the build
      // refuses with the row's line.
      product.entries.push_back({c < header.size() ? header[c] : "", cells[c]});
    }
    products.push_back(std::move(product));
  }
  return true;
}

namespace {

// Found in place, letter case ignored: a page of a large catalogue is
// megabytes.
std::size_t FindStartMarker(const std::string& page) {
  static const FoldedPattern kStart(kCatalogueStartMarker);
  return kStart.Find(page.data(), page.size(), 0);
}

}  // namespace

bool HasCatalogueMarker(const std::string& page) { return FindStartMarker(page) != std::string::npos; }

bool PlaceAtCatalogueMarker(std::string& page, const std::vector<std::string>& buttons) {
  static const FoldedPattern kStart(kCatalogueStartMarker);
  static const FoldedPattern kEnd(kCatalogueEndMarker);
  const std::size_t start = FindStartMarker(page);
  if (start == std::string::npos) return false;
  const std::size_t after_start = start + kStart.size();
  std::size_t end = kEnd.Find(page.data(), page.size(), after_start);
  // For buttons "A" and "B" the block is "\r\nA\r\nB\r\n", so each button sits on its own line
  // between the markers.
  std::string block = "\r\n";
  for (const std::string& button : buttons) block += button + "\r\n";
  if (end == std::string::npos) {
    // With no end marker, the block and a new end marker go right after the start marker, and
    // whatever followed it stays after them.
    page.insert(after_start, block + kCatalogueEndMarker);
  } else {
    page.replace(after_start, end - after_start, block);
  }
  return true;
}

std::string ProductFileName(const std::string& sku, std::set<std::string>& taken) {
  std::string base;
  for (char c : sku) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
    base += keep ? c : '_';
  }
  // An empty SKU becomes "_.html", and ".x" becomes "_.x.html".
  if (base.empty() || base[0] == '.') base.insert(base.begin(), '_');
  if (base.size() > 120) base.resize(120);
  std::string name = base + ".html";
  // Names are compared folded, so with "a.html" taken, SKU "A" gives "A-2.html".
  for (int n = 2; taken.count(FoldCase(name)) != 0; ++n) name = base + "-" + std::to_string(n) + ".html";
  taken.insert(FoldCase(name));
  return name;
}

}  // namespace quillcart
