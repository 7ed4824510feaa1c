#pragma once

// The quantity discount list behind the grid gQty: one row per break,
// quantity "~" price. Rows are addressed as the grid counts them (grid row r
// is list row r - 1). Cells and boxes: storefront/option_grid.h; keys and strict
// numbers: services/typed_fields.h.

#include <string>

#include "storefront/option_grid.h"

namespace quillcart {

// Rows from the model's quantity discount text ("10-4.5;25-4;"): "-" splits
// quantity from price, ";" ends a pair, text after the last ";" is dropped.
// The single row "~" when the discount is off or the text is empty.
GridList QuantityRowsFromText(bool discount_on, const std::string& text);

// Sorts the rows by the whole number at their start (ascending, stable) and
// joins every row with a quantity as "quantity-price;", a price that reads as
// a number in the general number form ("5.00" as "5"). Empty when no row has
// a quantity.
std::string QuantityTextFromRows(GridList& list);

// Remove in the quantity grid: deletes the row (when there is one); an empty
// list gets the row "~".
void DeleteQuantityRow(GridList& list, int row);

}  // namespace quillcart
