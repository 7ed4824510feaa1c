/*
 * Converts between the model's quantity discount text and the grid's rows, each row
 * "quantity~price". Reading splits the text into rows. Writing sorts the rows by their leading
 * whole number and joins them back as "quantity-price;" pairs. Both directions, and deletion, keep
 * at least the placeholder row "~", so the grid is never empty.
 */
#include "storefront/quantity_grid.h"

#include <algorithm>
#include <optional>

#include "services/number_formats.h"

namespace quillcart {

GridList QuantityRowsFromText(bool discount_on, const std::string& text) {
  GridList list;
  if (discount_on)
    for (const QuantityBreak& pair : ParseQuantityBreaks(text)) list.push_back(pair.quantity + "~" + pair.price);
  if (list.empty()) list.push_back("~");
  return list;
}

std::string QuantityTextFromRows(GridList& list) {
  // Reads leading digits and stops once the value reaches 1000000000, so it cannot overflow. A row
  // with no leading digits, such as "~", reads as 0 and sorts first.
  auto leading_int = [](const std::string& row) {
    long long value = 0;
    std::size_t i = 0;
    while (i < row.size() && row[i] >= '0' && row[i] <= '9' && value < 1000000000) {
      value = value * 10 + (row[i] - '0');
      ++i;
    }
    return value;
  };
  // A stable sort keeps rows with equal quantities in the order they were entered.
  std::stable_sort(list.begin(), list.end(), [&](const std::string& a, const std::string& b) {
    return leading_int(a) < leading_int(b);
  });
  std::string text;
  for (const std::string& row : list) {
    std::size_t tilde = row.find('~');
    // Rows with no "~" or with an empty quantity are left out of the text.
    if (tilde == std::string::npos || tilde == 0) continue;
    // The price box shows "5.00" once left; the stored break keeps the
    // writer's general number form. A price that is no number stays as typed.
    std::string quantity = row.substr(0, tilde);
    std::string price = row.substr(tilde + 1);
    if (std::optional<double> value = StrictNumber(price)) price = FormatGeneralNumber(*value);
    std::string pair = quantity + "~" + price + ";";
    // Every "~" in the pair becomes "-", including any typed into the price. For example,
    // "10~5.00" becomes "10-5;".
    std::replace(pair.begin(), pair.end(), '~', '-');
    text += pair;
  }
  return text;
}

void DeleteQuantityRow(GridList& list, int row) {
  // `row` is the grid's 1-based row; an out-of-range row changes nothing.
  if (row >= 1 && static_cast<std::size_t>(row) <= list.size()) list.erase(list.begin() + (row - 1));
  if (list.empty()) list.push_back("~");
}

}  // namespace quillcart
