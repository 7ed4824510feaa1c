/*
 * Holds the text of the dialog's options and quantity grids as plain string rows, each split into
 * two cells at its first '~', with options group rows written as "<name>". The read, write and
 * drawing helpers map 1-based grid rows onto list indices. The conversion functions turn model
 * entries into rows and back, checking prices with MoneyNumber. The editing functions add, delete
 * and drag rows, moving a group row together with the choices below it, and the key functions only
 * decide where the focus goes next. Every function takes the list as a parameter, so no state is
 * held here.
 */
#include "storefront/option_grid.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "storefront/value_range.h"

namespace quillcart {
namespace {

// Grid row r maps to list index r - 1; grid row 0 is the header and is never in the list.
bool InList(const GridList& list, int row) {
  return row >= 1 && static_cast<std::size_t>(row) <= list.size();
}

int LastRow(const GridList& list) { return static_cast<int>(list.size()); }

bool IsChoiceRow(const GridList& list, int row) { return InList(list, row) && !IsGroupRow(list, row); }

// First index at or after `from` (0-based) that is a group row, or size.
std::size_t NextGroupIndex(const GridList& list, std::size_t from) {
  for (std::size_t i = from; i < list.size(); ++i)
    if (!list[i].empty() && list[i][0] == '<') return i;
  return list.size();
}

}  // namespace

std::string GetCell(const GridList& list, int row, int column) {
  if (!InList(list, row)) return "";
  const std::string& text = list[row - 1];
  std::size_t tilde = text.find('~');
  // The split is at the first '~' only: "Red~1~2" gives "Red" and "1~2". Any column other than 0
  // reads the part after the '~'.
  if (tilde == std::string::npos) return column == 0 ? text : "";
  return column == 0 ? text.substr(0, tilde) : text.substr(tilde + 1);
}

void PutCell(GridList& list, int row, int column, const std::string& text, GridKind kind) {
  if (!InList(list, row)) return;
  std::string& cell = list[row - 1];
  std::size_t tilde = cell.find('~');
  // Column 1 keeps everything before the first '~', so "Red~1.50" written with "2" becomes
  // "Red~2"; a row with no '~' gets one appended.
  if (column == 1) {
    cell = (tilde == std::string::npos ? cell : cell.substr(0, tilde)) + "~" + text;
  } else if (tilde != std::string::npos) {
    cell = text + "~" + cell.substr(tilde + 1);
  } else if (kind == GridKind::kQuantity) {
    cell = text + "~";
  } else {
    cell = "<" + text + ">";
  }
}

bool IsGroupRow(const GridList& list, int row) {
  return InList(list, row) && !list[row - 1].empty() && list[row - 1][0] == '<';
}

std::string GroupName(const std::string& row_text) {
  // Drops the first and last characters without checking them: "<Size>" gives "Size", while "<>"
  // and shorter rows give the empty text.
  if (row_text.size() < 2) return "";
  return row_text.substr(1, row_text.size() - 2);
}

CellLook DescribeCell(GridKind kind, const GridList& list, int row, int column) {
  CellLook look;
  // The group test applies only to options lists, so a quantity row starting with '<' is drawn as
  // plain text.
  if (kind == GridKind::kOptions && IsGroupRow(list, row)) {
    look.group = true;
    if (column == 0) look.text = GroupName(list[row - 1]);
    return look;
  }
  if (column == 0) {
    look.text = GetCell(list, row, 0);
    return look;
  }
  // A price that MoneyNumber cannot read is shown as 0, which the options grid draws as "Use
  // Product Price".
  double value = MoneyNumber(GetCell(list, row, 1)).value_or(0);
  look.right_aligned = true;
  look.negative = value < 0;
  if (kind == GridKind::kOptions && value == 0) {
    look.text = "Use Product Price";
  } else {
    char buffer[64];
    // Width 5 pads short numbers: 2.5 shows as "$ 2.50" in the options grid and as "$2.5000" in
    // the quantity grid, and -1.5 shows as "$-1.50".
    std::snprintf(buffer, sizeof buffer, kind == GridKind::kOptions ? "$%5.2f" : "$%5.4f", value);
    look.text = buffer;
  }
  return look;
}

GridList OptionRowsFromEntries(const std::vector<OptionEntryText>& entries,
                               std::string (*format_number)(double)) {
  GridList list;
  std::string group;
  for (const OptionEntryText& entry : entries) {
    // A group row is written whenever the group differs from the previous entry's. The starting
    // group is empty, so leading entries with an empty group get no group row, and a group split
    // by another group repeats its row. Example: (Size,S), (Size,L), (Color,Red) give <Size>, S~…,
    // L~…, <Color>, Red~….
    if (entry.group != group) list.push_back("<" + entry.group + ">");
    group = entry.group;
    list.push_back(entry.label + "~" + format_number(entry.adjustment));
  }
  // The grid needs at least one row to show, so an empty model gets an empty group row.
  if (list.empty()) list.push_back("<>");
  return list;
}

bool EntriesFromOptionRows(const GridList& list, std::size_t capacity,
                           std::vector<OptionEntryText>& entries, std::string& error) {
  entries.clear();
  std::string group;
  for (const std::string& row : list) {
    if (!row.empty() && row[0] == '<') {
      group = GroupName(row);
      continue;
    }
    // Rows of one character, such as "~" or a bare one-letter label, and empty choice rows are
    // skipped without using capacity.
    if (row.size() <= 1 || IsEmptyChoiceRow(row)) continue;
    // Once capacity entries are read, the remaining rows are ignored, including any prices that
    // are not numbers.
    if (entries.size() >= capacity) break;
    std::size_t tilde = row.find('~');
    OptionEntryText entry;
    entry.group = group;
    entry.label = row.substr(0, tilde);
    std::string price = tilde == std::string::npos ? "" : row.substr(tilde + 1);
    // A row without '~' is all label. A blank price reads as 0, so "Red~" becomes an entry with
    // adjustment 0.
    if (price.find_first_not_of(" \t") == std::string::npos) price = "0";
    std::optional<double> value = MoneyNumber(price);
    if (!value) {
      // error is written only on failure; on success it keeps whatever the caller put there.
      error = NotANumberMessage(price);
      return false;
    }
    entry.adjustment = *value;
    entries.push_back(entry);
  }
  return true;
}

bool IsEmptyChoiceRow(const std::string& row_text) {
  // Group rows are never empty choice rows, whatever their name.
  if (!row_text.empty() && row_text[0] == '<') return false;
  const std::size_t tilde = row_text.find('~');
  const std::string label = row_text.substr(0, tilde);
  if (label.find_first_not_of(" \t") != std::string::npos) return false;
  const std::string price = tilde == std::string::npos ? "" : row_text.substr(tilde + 1);
  // Blank means spaces and tabs only: " ~ " and "~0.00" are empty rows, while "~abc" and "x~" are
  // not.
  if (price.find_first_not_of(" \t") == std::string::npos) return true;
  std::optional<double> value = MoneyNumber(price);
  return value && *value == 0;
}

OptionRowProblem CheckOptionRows(const GridList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& row = list[i];
    // The rows skipped here are the same ones EntriesFromOptionRows skips.
    if ((!row.empty() && row[0] == '<') || row.size() <= 1 || IsEmptyChoiceRow(row)) continue;
    const int grid_row = static_cast<int>(i) + 1;
    const std::string label = GetCell(list, grid_row, 0);
    const std::string price = GetCell(list, grid_row, 1);
    // Each row is checked for a readable price, then the price's range, then the label, and the
    // first failing row in list order is reported; the row returned is the grid row, so list index
    // 0 reports row 1.
    if (price.find_first_not_of(" \t") != std::string::npos && !MoneyNumber(price))
      return {NotANumberMessage(price), grid_row, 1};
    if (price.find_first_not_of(" \t") != std::string::npos) {
      // MoneyNumber has already read this price in the check above, so the optional holds a value;
      // an empty result from RangeProblem means the adjustment is within kAdjustmentRange.
      const std::string range = RangeProblem(*MoneyNumber(price), kAdjustmentRange);
      if (!range.empty()) return {"The option price " + price + " " + range, grid_row, 1};
    }
    // A blank label with a blank or zero price was already skipped as an empty choice row, so this
    // message only appears for a nonzero price.
    if (label.find_first_not_of(" \t") == std::string::npos)
      return {"Every option choice needs a label: enter one for the choice priced at " + price +
                  ", or remove its row.",
              grid_row, 0};
  }
  return {};
}

void DeleteOptionRow(GridList& list, int row) {
  if (!InList(list, row)) return;
  std::size_t first = static_cast<std::size_t>(row - 1);
  std::size_t last = first + 1;
  // Deleting a group removes every row up to the next group row. Example: deleting grid row 1 of
  // <A>, a~1, <B>, b~2 leaves <B>, b~2.
  if (IsGroupRow(list, row)) last = NextGroupIndex(list, first + 1);
  list.erase(list.begin() + static_cast<long>(first), list.begin() + static_cast<long>(last));
  // The list never ends up empty, matching what OptionRowsFromEntries produces.
  if (list.empty()) list.push_back("<>");
}

int AddOptionGroup(GridList& list) {
  list.push_back("<>");
  return LastRow(list);
}

int AddOptionChoice(GridList& list, int row) {
  // Outside the list, the blank choice is appended after the last row.
  if (!InList(list, row)) {
    list.push_back("~");
    return LastRow(list);
  }
  if (IsGroupRow(list, row)) {
    // The new row lands at list index row, just after the group row, so its grid row is row + 1.
    if (list.size() == 1) list.push_back("~");
    else list.insert(list.begin() + row, "~");
    return row + 1;
  }
  // On a choice row, the blank row takes its place and the choice moves down one, so the focus
  // stays on row.
  list.insert(list.begin() + (row - 1), "~");
  return row;
}

DragVerdict JudgeDrag(const GridList& list, int source, int target) {
  bool crosses_group = IsGroupRow(list, source);
  // The rows scanned lie between source and target, excluding the source and including the target.
  // Example: in <A>, x, <B>, y, dragging x (row 2) onto y (row 4) meets <B> and is refused, and
  // dragging x onto row 1 meets <A> and is refused too.
  int from = source < target ? source + 1 : target;
  int to = source < target ? target : source - 1;
  for (int r = from; r <= to && !crosses_group; ++r) crosses_group = IsGroupRow(list, r);
  if (!crosses_group) return DragVerdict::kMove;
  return IsGroupRow(list, source) ? DragVerdict::kAskGroupMove : DragVerdict::kRefuse;
}

void MoveRow(GridList& list, int source, int target) {
  if (!InList(list, source) || !InList(list, target) || source == target) return;
  std::string row = list[source - 1];
  // Erasing first shifts the later rows up by one, so inserting at target - 1 still lands the row
  // at grid row target. Example: a, b, c with row 1 moved to row 3 becomes b, c, a.
  list.erase(list.begin() + (source - 1));
  list.insert(list.begin() + (target - 1), row);
}

void MoveGroup(GridList& list, int source, int target) {
  if (!IsGroupRow(list, source) || !InList(list, target) || source == target) return;
  std::size_t begin = static_cast<std::size_t>(source - 1);
  // The block runs from the group row up to, but not including, the next group row.
  std::size_t end = NextGroupIndex(list, begin + 1);
  std::size_t t = static_cast<std::size_t>(target - 1);
  std::size_t insert_at;
  // Moving down, the block goes after the whole group containing target; moving up, it goes before
  // the group row at or above target, or to the top when there is none.
  if (target > source) {
    insert_at = NextGroupIndex(list, t + 1);
  } else {
    insert_at = 0;
    // Counts i down from t to 0.
    for (std::size_t i = t + 1; i-- > 0;)
      if (!list[i].empty() && list[i][0] == '<') {
        insert_at = i;
        break;
      }
  }
  // An insert point inside the block or at either of its ends leaves the order unchanged.
  if (insert_at >= begin && insert_at <= end) return;  // lands where it is
  GridList block(list.begin() + static_cast<long>(begin), list.begin() + static_cast<long>(end));
  list.erase(list.begin() + static_cast<long>(begin), list.begin() + static_cast<long>(end));
  // Erasing the block moved the later rows up by its size. Example: <A>, a1, <B>, b1, <C> with
  // group 1 moved onto row 3 turns insert point 4 into 2, giving <B>, b1, <A>, a1, <C>.
  if (insert_at > begin) insert_at -= block.size();
  list.insert(list.begin() + static_cast<long>(insert_at), block.begin(), block.end());
}

GridAction LeaveGroupPriceCell(const GridList& list, int row, CellArrival arrival) {
  // Going up, the nearest choice row above takes the focus in its price cell; with none above, the
  // search turns downward.
  if (arrival == CellArrival::kUp) {
    for (int r = row - 1; r >= 1; --r)
      if (IsChoiceRow(list, r)) return {GridStep::kMoveTo, r, 1};
    arrival = CellArrival::kDown;
  }
  if (arrival == CellArrival::kDown) {
    for (int r = row + 1; r <= LastRow(list); ++r)
      if (IsChoiceRow(list, r)) return {GridStep::kMoveTo, r, 1};
  }
  // With no choice row in the searched direction, or for any other arrival, the focus stays on the
  // group row's name cell.
  return {GridStep::kMoveTo, row, 0};
}

GridAction NextCell(const GridList& list, int row, int column, bool backwards) {
  if (backwards) {
    // Reading order runs column 0, then column 1, then the next row; row 1 column 0 and the last
    // row's column 1 return themselves, and group rows are not skipped.
    if (column == 1) return {GridStep::kMoveTo, row, 0};
    if (row > 1) return {GridStep::kMoveTo, row - 1, 1};
  } else {
    if (column == 0) return {GridStep::kMoveTo, row, 1};
    if (row < LastRow(list)) return {GridStep::kMoveTo, row + 1, 0};
  }
  return {GridStep::kMoveTo, row, column};
}

GridAction EditBoxKey(GridKind kind, const GridList& list, int row, int column, GridKey key,
                      bool caret_at_start, bool caret_at_end) {
  // A row at or past the end counts as last, so Down and Enter there append a row instead of
  // moving.
  const bool last = row >= LastRow(list);
  const bool options = kind == GridKind::kOptions;
  const bool group = options && IsGroupRow(list, row);
  auto down = [&]() -> GridAction {
    if (last) return {GridStep::kAppendRow, row + 1, column};
    GridAction to{GridStep::kMoveTo, row + 1, column};
    // Down in the options price column must not land on a group row, which has no price cell.
    if (options && column == 1 && IsGroupRow(list, row + 1))
      return LeaveGroupPriceCell(list, row + 1, CellArrival::kDown);
    return to;
  };
  auto up = [&](int lowest) -> GridAction {
    // lowest is the smallest row from which Up may move; the options price column uses 3, so Up
    // there never lands on grid row 1.
    if (row < lowest) return {GridStep::kNone, row, column};
    if (options && column == 1 && IsGroupRow(list, row - 1))
      return LeaveGroupPriceCell(list, row - 1, CellArrival::kUp);
    return {GridStep::kMoveTo, row - 1, column};
  };

  switch (key) {
    case GridKey::kEscape:
      return {GridStep::kFocusOk, row, column};
    case GridKey::kTab:
    case GridKey::kBackTab: {
      bool shift = key == GridKey::kBackTab;
      // A group row has only its name box: Tab moves as Down does, and Shift+Tab goes to column 0
      // of the row above.
      if (group) {
        if (!shift) return down();
        if (row <= 1) return {GridStep::kNone, row, column};
        return {GridStep::kMoveTo, row - 1, 0};
      }
      // Tab forward from the last row's price cell is consumed, since the grid has no later cell.
      if (last && column == 1 && !shift) return {GridStep::kNone, row, column};
      return {shift ? GridStep::kGridBackTab : GridStep::kGridTab, row, column};
    }
    default:
      break;
  }

  if (options && column == 0) {
    switch (key) {
      case GridKey::kEnter:
        // Enter on a group name moves down; on a choice label the grid tabs on to that row's price
        // cell.
        if (group) return down();
        return {GridStep::kGridTab, row, column};
      case GridKey::kDown:
        return down();
      case GridKey::kUp:
        return up(2);
      case GridKey::kRight:
        // Right leaves the label box only when the caret is at its end and the row is a choice;
        // otherwise the box moves its own caret.
        if (caret_at_end && !group) return {GridStep::kMoveTo, row, 1};
        return {GridStep::kPass, row, column};
      default:
        return {GridStep::kPass, row, column};
    }
  }

  // The price box of the options grid, and both boxes of the quantity grid.
  switch (key) {
    case GridKey::kEnter:
      if (!last) return {GridStep::kGridTab, row, column};
      // As Tab would go on: the new row is typed from its first cell, so a
      // label typed next never lands in the price cell.
      return {GridStep::kAppendRow, row + 1, 0};
    case GridKey::kDown:
      return down();
    case GridKey::kUp:
      return up(options ? 3 : 2);
    case GridKey::kLeft:
      // Left at the start of a price box goes to the row's first cell; in column 0 the box handles
      // Left itself.
      if (caret_at_start && column == 1) return {GridStep::kMoveTo, row, 0};
      return {GridStep::kPass, row, column};
    default:
      return {GridStep::kPass, row, column};
  }
}

}  // namespace quillcart
