#pragma once

// A product catalogue as a CSV table, one purchase button per row. The
// header row names the purchase fields (storefront/purchase_fields.h):
// "sku", "description", "price", "weight", "caption", ...; a list field may
// have several columns ("option", "option2", ... or the same header again),
// each non-empty cell adding one entry. Empty cells leave a field at the
// dialog's default.

#include <set>
#include <string>
#include <vector>

#include "storefront/purchase_fields.h"

namespace quillcart {

// A CSV text (RFC 4180: "," between cells, cells in double quotes may hold
// commas, quotes doubled and line breaks; CR LF or LF ends a row). Each row
// keeps the line it starts on. Blank lines are skipped.
struct CsvRow {
  int line = 0;
  std::vector<std::string> cells;
};

// False with `error` (naming the line) for a quoted cell that never ends or
// text after a closing quote.
bool ParseCsv(const std::string& text, std::vector<CsvRow>& rows, std::string& error);

// One product of the catalogue.
struct CatalogueProduct {
  int line = 0;
  std::vector<PurchaseFieldEntry> entries;
};

// The products of a parsed table whose first row is the header. False with
// `error` for an empty table or a header naming no field (the header is
// named in the message). Cells beyond the header are refused per row by
// BuildPurchaseButton, as fields without a name.
bool CatalogueProducts(const std::vector<CsvRow>& rows, std::vector<CatalogueProduct>& products,
                       std::string& error);

// The markers a page carries where the catalogue's buttons go. The buttons
// are written after the start marker, up to the end marker, which is added
// when missing; writing again replaces what stood between them.
inline constexpr const char* kCatalogueStartMarker = "<!-- quillcart:catalogue -->";
inline constexpr const char* kCatalogueEndMarker = "<!-- /quillcart:catalogue -->";

// True when the page holds the start marker (letter case ignored).
bool HasCatalogueMarker(const std::string& page);

// The page with `buttons` between the markers; false (page untouched) when
// it has no start marker.
bool PlaceAtCatalogueMarker(std::string& page, const std::vector<std::string>& buttons);

// A file name for a product's button: the SKU with every character outside
// letters, digits, "-", "_" and "." replaced by "_" (never empty, never
// starting with "."), then ".html"; "-2", "-3", ... before the ending when
// `taken` already holds the name. `taken` keeps the names given so far,
// folded to one letter case, and the new one is added.
std::string ProductFileName(const std::string& sku, std::set<std::string>& taken);

}  // namespace quillcart
