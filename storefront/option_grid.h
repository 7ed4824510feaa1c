#pragma once

// The row lists behind the two grids of the purchase button dialog, and the
// rules that edit them. The grids draw these lists and hold no text of their
// own; everything here is plain data so the rules are testable without a
// display.
//
// Row formats:
//   options list:  group row "<" name ">", choice row  label "~" adjustment
//   quantity list: quantity "~" price (an empty list is the single row "~")
//
// Rows are addressed as the grid counts them: grid row r shows list row r - 1
// (grid row 0 is the fixed header).

#include <string>
#include <vector>

#include "services/typed_fields.h"

namespace quillcart {

using GridList = std::vector<std::string>;

enum class GridKind { kOptions, kQuantity };

// The part of list row (row - 1) before "~" (column 0) or after it (column
// 1). A row without "~" is all column 0. The empty text outside the list.
std::string GetCell(const GridList& list, int row, int column);

// Writes one cell of list row (row - 1); a row outside the list is ignored.
// Column 1: the row becomes its part before "~", "~" and the text. Column 0:
// a row holding "~" becomes the text, "~" and its old part after "~"; a row
// without one (a group row) becomes "<" text ">". Quantity rows always keep
// their part after "~".
void PutCell(GridList& list, int row, int column, const std::string& text, GridKind kind);

// True when grid row `row` is a group row of the options list ("<...").
bool IsGroupRow(const GridList& list, int row);

// The group name of a group row without its "<" and ">".
std::string GroupName(const std::string& row_text);

// What a grid shows in a cell: group rows (options only) show their name in
// column 0 on the group colour and nothing in column 1; choice rows show the
// label or quantity, and in column 1 the number read from the price part (0
// when it is not a number) as "$%5.2f" (options, where 0 reads "Use Product
// Price") or "$%5.4f" (quantities), right-aligned, red when negative.
struct CellLook {
  std::string text;
  bool group = false;
  bool right_aligned = false;
  bool negative = false;
};
CellLook DescribeCell(GridKind kind, const GridList& list, int row, int column);

// --- Options list ----------------------------------------------------------

// Choice row of the options list for the model's entry.
struct OptionEntryText {
  std::string group;
  std::string label;
  double adjustment = 0;
};

// The options list for the model's entries in display order; the single row
// "<>" for none.
GridList OptionRowsFromEntries(const std::vector<OptionEntryText>& entries,
                               std::string (*format_number)(double));

// The model's entries from the options list: group rows set the current
// group, rows longer than one character that are not group rows become
// entries (at most `capacity`; further rows are dropped). An empty choice row
// (IsEmptyChoiceRow) is no entry: the shopper would see a blank choice. On an
// adjustment that is not a number returns false with the message in
// `error`; `entries` then holds what was read before it.
bool EntriesFromOptionRows(const GridList& list, std::size_t capacity,
                           std::vector<OptionEntryText>& entries, std::string& error);

// True for a choice row with a blank label and a blank or zero adjustment,
// such as the row Enter or Down adds after the last one ("~", or "~0.00"
// once its price box was tidied).
bool IsEmptyChoiceRow(const std::string& row_text);

// A choice row the OK button must refuse: grid (row, column) of the first
// choice whose adjustment is not a number (column 1), or whose label is
// blank while its adjustment is not zero (column 0). `row` 0 when none is.
struct OptionRowProblem {
  std::string message;
  int row = 0;
  int column = 0;
};
OptionRowProblem CheckOptionRows(const GridList& list);

// Removes the row at grid row `row`. A group row takes its choice rows with
// it (up to the next group row). A list left empty gets the row "<>".
void DeleteOptionRow(GridList& list, int row);

// Add group: appends "<>"; returns the grid row of the new group.
int AddOptionGroup(GridList& list);

// Add choice at grid row `row`: on a group row a "~" goes right after it
// (appended when it is the only row), on a choice row in its place. Returns
// the grid row that should get the focus.
int AddOptionChoice(GridList& list, int row);

enum class DragVerdict { kMove, kRefuse, kAskGroupMove };

// What a drag of grid row `source` onto grid row `target` may do: a plain
// move when no group row is crossed or dragged, a refusal (beep) when a choice
// would leave its group, a question when a group row is dragged.
DragVerdict JudgeDrag(const GridList& list, int source, int target);

// The plain move: the source row goes to position `target`; the rows in
// between shift by one towards the source.
void MoveRow(GridList& list, int source, int target);

// Moves the group headed by grid row `source` with its choices as one block:
// moving down it lands before the first group row after `target` (or at the
// end), moving up before the group row that heads the target's group (or at
// row 1).
void MoveGroup(GridList& list, int source, int target);

// --- Edit boxes ------------------------------------------------------------

// Navigation keys of the in-place edit boxes.
enum class GridKey { kEscape, kEnter, kDown, kUp, kLeft, kRight, kTab, kBackTab };

enum class GridStep {
  kNone,        // the key is consumed and nothing happens
  kPass,        // the key is not the grid's: the edit box handles it
  kFocusOk,     // focus the dialog's OK button
  kMoveTo,      // focus (row, column)
  kAppendRow,   // store the pending edit, append "~", refresh, go to (row, column)
  kGridTab,     // the grid moves to the next cell
  kGridBackTab  // the grid moves to the previous cell
};

struct GridAction {
  GridStep step = GridStep::kPass;
  int row = 0;
  int column = 0;
};

// What a navigation key does in an edit box of grid `kind` open on grid
// (row, column). `caret_at_start` / `caret_at_end` describe the caret in the
// box. Tab and Shift+Tab are seen here before the box handles them.
GridAction EditBoxKey(GridKind kind, const GridList& list, int row, int column, GridKey key,
                      bool caret_at_start, bool caret_at_end);

// How the focus reached a cell.
enum class CellArrival { kDown, kUp, kOther };

// A group row has no price cell: where the focus goes instead when it lands
// on (row, 1) of a group row of the options list.
GridAction LeaveGroupPriceCell(const GridList& list, int row, CellArrival arrival);

// The next or previous cell in reading order, as the grid moves on Tab; the
// same cell when there is none.
GridAction NextCell(const GridList& list, int row, int column, bool backwards);

}  // namespace quillcart
