// Hostile input for the parsers behind the button dialogs: the JPEG decoder
// of the help panels, the help file, page locations and picture paths, the
// grids' row lists and number readers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services/help_system.h"
#include "services/jpeg_image.h"
#include "storefront/option_grid.h"
#include "storefront/picture_path.h"
#include "storefront/quantity_grid.h"

using namespace quillcart;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RgbImage image = DecodeJpeg(data, size);
  // A decoded image must hold exactly three bytes per pixel. For example, 4×2 gives 24 bytes. An
  // empty image skips the check.
  if (!image.empty() && image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) __builtin_trap();

  std::string text(reinterpret_cast<const char*>(data), size);
  HelpSystem help;
  help.LoadText(text);
  std::string found;
  help.HelpText(static_cast<int>(size % 40), found);

  // Splits the text at its middle. With size 7, half is 3, so the halves are "substr(0,3)" and the
  // last 4 bytes.
  std::size_t half = text.size() / 2;
  std::string folder = PageFolder(text, size % 2 == 0);
  RelativePath(folder, text.substr(half));
  ChosenPicturePath(text.substr(0, half), text.substr(half));

  LeadingNumber(text);
  GridList quantities = QuantityRowsFromText(true, text);
  QuantityTextFromRows(quantities);

  GridList rows;
  std::size_t start = 0;
  // The i == size pass closes the last row. So "a\nb" gives "a" and "b", while empty text or a
  // trailing newline adds an empty row. The list therefore never starts empty.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      rows.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<OptionEntryText> entries;
  std::string error;
  EntriesFromOptionRows(rows, 500, entries, error);
  int n = static_cast<int>(rows.size());
  // r runs from 0 to n+1, one past each end of the range 1..n that s and t use below.
  for (int r = 0; r <= n + 1; ++r) {
    DescribeCell(GridKind::kOptions, rows, r, r % 2);
    EditBoxKey(GridKind::kOptions, rows, r, r % 2, static_cast<GridKey>(r % 8), r % 3 == 0, r % 5 == 0);
    LeaveGroupPriceCell(rows, r, static_cast<CellArrival>(r % 3));
  }
  if (n > 0) {
    // s and t fall in 1..n. For example, size 20 with n 3 gives s = 20%3+1 = 3 and t = (20/7)%3+1
    // = 3.
    int s = static_cast<int>(size % n) + 1;
    int t = static_cast<int>((size / 7) % n) + 1;
    GridList moved = rows;
    switch (JudgeDrag(moved, s, t)) {
      case DragVerdict::kMove: MoveRow(moved, s, t); break;
      case DragVerdict::kAskGroupMove: MoveGroup(moved, s, t); break;
      case DragVerdict::kRefuse: break;
    }
    if (moved.size() != rows.size()) __builtin_trap();  // moves never lose rows
    DeleteOptionRow(moved, s);
    // Deleting one row must leave at least one row behind.
    if (moved.empty()) __builtin_trap();
    AddOptionChoice(moved, t);
  }
  return 0;
}
