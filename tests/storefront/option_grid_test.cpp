/*
 * Tests the grid logic behind the option and quantity-discount editors. A GridList holds one
 * string per row. Option rows are either "<Group>" or "label~price", and quantity rows are
 * "quantity~price". Rows are numbered from 1, column 0 is the label or quantity, and column 1 is
 * the price. The tests cover reading and writing cells, converting between entries and rows,
 * validation, adding, deleting and dragging rows, the "qty-price;" discount text, edit-box key
 * navigation, and how cells are displayed.
 */
#include "storefront/option_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storefront/quantity_grid.h"

namespace quillcart {
namespace {

// Writes a number without trailing zeros: 2.0 gives "2.000000", then "2.", then "2". 0 becomes "0"
// and -1 becomes "-1".
std::string Plain(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// Row 0 and rows past the end read as "". On a group row, column 0 gives the whole "<Size>" text
// and column 1 is empty. PutCell adds "~" to a row that lacks it, appends a row only one past the
// end, and ignores row 9.
TEST(GridCells, GetAndPutFollowTheRowFormats) {
  GridList list{"<Size>", "Small~0", "~"};
  EXPECT_EQ(GetCell(list, 1, 0), "<Size>");
  EXPECT_EQ(GetCell(list, 1, 1), "");
  EXPECT_EQ(GetCell(list, 2, 0), "Small");
  EXPECT_EQ(GetCell(list, 2, 1), "0");
  EXPECT_EQ(GetCell(list, 0, 0), "");
  EXPECT_EQ(GetCell(list, 4, 1), "");

  PutCell(list, 1, 0, "Colour", GridKind::kOptions);
  PutCell(list, 2, 1, "2.5", GridKind::kOptions);
  PutCell(list, 3, 0, "Red", GridKind::kOptions);
  PutCell(list, 9, 0, "ignored", GridKind::kOptions);
  EXPECT_EQ(list, (GridList{"<Colour>", "Small~2.5", "Red~"}));

  GridList quantities{"10"};
  PutCell(quantities, 1, 0, "25", GridKind::kQuantity);
  EXPECT_EQ(quantities, GridList{"25~"});
}

// Each group gets one "<Group>" row before its choices, and adjustments are written through Plain.
// An empty entry list still gives one "<>" row.
TEST(OptionList, FillsGroupsAndChoicesAndReadsThemBack) {
  std::vector<OptionEntryText> entries{{"Size", "Small", 0}, {"Size", "Large", 2}, {"Colour", "Red", -1}};
  GridList list = OptionRowsFromEntries(entries, Plain);
  EXPECT_EQ(list, (GridList{"<Size>", "Small~0", "Large~2", "<Colour>", "Red~-1"}));

  std::vector<OptionEntryText> back;
  std::string error;
  // 500 is the most entries read.
  ASSERT_TRUE(EntriesFromOptionRows(list, 500, back, error));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].group, "Size");
  EXPECT_EQ(back[1].label, "Large");
  EXPECT_EQ(back[1].adjustment, 2);
  EXPECT_EQ(back[2].group, "Colour");
  EXPECT_EQ(back[2].adjustment, -1);

  EXPECT_EQ(OptionRowsFromEntries({}, Plain), GridList{"<>"});
}

// Rows without "~" and empty choice rows are skipped. A choice before any group gets group "". At
// "B~two" reading stops and reports the error, but the entry read before it (A) is kept.
TEST(OptionList, ReadingSkipsShortRowsAndReportsBadPrices) {
  std::vector<OptionEntryText> entries;
  std::string error;
  ASSERT_TRUE(EntriesFromOptionRows({"Plain~", "~", "x", "<G>", "A~1.5"}, 500, entries, error));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].group, "");
  EXPECT_EQ(entries[0].adjustment, 0);  // empty price reads as 0
  EXPECT_EQ(entries[1].group, "G");

  EXPECT_FALSE(EntriesFromOptionRows({"<G>", "A~1", "B~two", "C~3"}, 500, entries, error));
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_EQ(error, "'two' is not a valid floating point value");

  GridList many;
  for (int i = 0; i < 510; ++i) many.push_back("c" + std::to_string(i) + "~1");
  ASSERT_TRUE(EntriesFromOptionRows(many, 500, entries, error));
  EXPECT_EQ(entries.size(), 500u);
}

// The row Enter or Down adds after the last one is no choice: the shopper
// would see a blank entry in the list.
TEST(OptionList, EmptyChoiceRowsAreNeverEntries) {
  std::vector<OptionEntryText> entries;
  std::string error;
  ASSERT_TRUE(EntriesFromOptionRows({"<Size>", "Small~0", "~0.00", " ~", "~", "<>", "~$0"}, 500, entries, error));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].label, "Small");

  struct Row {
    const char* text;
    bool empty;
  };
  for (const Row& row : {Row{"~", true}, Row{"~0.00", true}, Row{" ~ ", true}, Row{"~$0", true}, Row{"", true},
                         Row{"~2", false}, Row{"Small~", false}, Row{"Small~0", false}, Row{"<>", false},
                         Row{"~abc", false}}) {
    EXPECT_EQ(IsEmptyChoiceRow(row.text), row.empty) << row.text;
  }
}

struct OptionCheckCase {
  const char* name;
  GridList list;
  // 0 means the rows were accepted; otherwise this is the 1-based row at fault.
  int row;  // 0: accepted
  int column;
  std::string message;
};

class OptionRowCheck : public ::testing::TestWithParam<OptionCheckCase> {};

TEST_P(OptionRowCheck, PointsAtTheCellAtFault) {
  const OptionCheckCase& c = GetParam();
  // Reports the first faulty cell: column 0 for a missing label, column 1 for a bad price.
  OptionRowProblem problem = CheckOptionRows(c.list);
  EXPECT_EQ(problem.row, c.row);
  EXPECT_EQ(problem.column, c.column);
  EXPECT_EQ(problem.message, c.message);
}

// "~Large2" has no label but is reported for its price. "~2.50" is reported at the label, and the
// message repeats the price as typed. Group rows such as "<~x>" are never checked as choices.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionRowCheck,
    ::testing::Values(
        OptionCheckCase{"TrailingEmptyRowsPass", {"<Size>", "Small~0", "~0.00", "~"}, 0, 0, ""},
        OptionCheckCase{"BlankPriceIsZero", {"<Size>", "Small~ "}, 0, 0, ""},
        OptionCheckCase{"LabelTypedIntoThePrice", {"<Size>", "Small~0", "~Large2"}, 3, 1,
                        "'Large2' is not a valid floating point value"},
        OptionCheckCase{"PriceWithoutLabel", {"<Size>", "~2.50"}, 2, 0,
                        "Every option choice needs a label: enter one for the choice priced at 2.50, or remove "
                        "its row."},
        OptionCheckCase{"GroupRowsAreNotChoices", {"<~x>", "A~1"}, 0, 0, ""}),
    [](const ::testing::TestParamInfo<OptionCheckCase>& info) { return std::string(info.param.name); });

// Deleting a group row removes all of its choices with it. Deleting the last group leaves a single
// "<>" row, so the list never becomes empty.
TEST(OptionList, DeletingRowsAndGroups) {
  GridList list{"<Size>", "S~0", "M~1", "<Colour>", "Red~0"};
  DeleteOptionRow(list, 2);
  EXPECT_EQ(list, (GridList{"<Size>", "M~1", "<Colour>", "Red~0"}));
  DeleteOptionRow(list, 1);
  EXPECT_EQ(list, (GridList{"<Colour>", "Red~0"}));
  DeleteOptionRow(list, 1);
  EXPECT_EQ(list, GridList{"<>"});
}

// On a group row, the new "~" row goes directly after the group, and AddOptionChoice returns that
// row's number. On a choice row, the new row takes that choice's place and pushes it down.
// AddOptionGroup appends "<>" and returns its row number, 5.
TEST(OptionList, AddingGroupsAndChoices) {
  GridList list{"<>"};
  EXPECT_EQ(AddOptionChoice(list, 1), 2);
  EXPECT_EQ(list, (GridList{"<>", "~"}));
  EXPECT_EQ(AddOptionChoice(list, 1), 2);  // inserted right after the group
  EXPECT_EQ(list, (GridList{"<>", "~", "~"}));
  list = {"<A>", "x~1", "y~2"};
  EXPECT_EQ(AddOptionChoice(list, 3), 3);  // in place of the choice
  EXPECT_EQ(list, (GridList{"<A>", "x~1", "~", "y~2"}));
  EXPECT_EQ(AddOptionGroup(list), 5);
  EXPECT_EQ(list.back(), "<>");
}

struct DragCase {
  const char* name;
  GridList list;
  int source;
  int target;
  DragVerdict verdict;
  GridList after;  // after MoveRow or, on kAskGroupMove, MoveGroup
};

class OptionDrag : public ::testing::TestWithParam<DragCase> {};

// kRefuse applies no move, so the list must come back unchanged.
TEST_P(OptionDrag, JudgesAndMoves) {
  const DragCase& c = GetParam();
  EXPECT_EQ(JudgeDrag(c.list, c.source, c.target), c.verdict);
  GridList list = c.list;
  if (c.verdict == DragVerdict::kMove) MoveRow(list, c.source, c.target);
  if (c.verdict == DragVerdict::kAskGroupMove) MoveGroup(list, c.source, c.target);
  EXPECT_EQ(list, c.after);
}

// Rows 1 to 6: group A at 1 with choices at 2 and 3, group B at 4 with choices at 5 and 6.
const GridList kTwoGroups{"<A>", "a1~0", "a2~0", "<B>", "b1~0", "b2~0"};

// Choices move only within their own group, and dropping a choice onto its own group row is
// refused. Dragging group A onto row 5 (inside B) moves A after B. Dragging B onto row 2 moves B
// before A. Dragging a group inside itself leaves the list as it is. A group dropped above the
// first group goes to the top.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionDrag,
    ::testing::Values(
        DragCase{"ChoiceDownInsideGroup", kTwoGroups, 2, 3, DragVerdict::kMove,
                 {"<A>", "a2~0", "a1~0", "<B>", "b1~0", "b2~0"}},
        DragCase{"ChoiceUpInsideGroup", kTwoGroups, 6, 5, DragVerdict::kMove,
                 {"<A>", "a1~0", "a2~0", "<B>", "b2~0", "b1~0"}},
        DragCase{"ChoiceIntoOtherGroupBeeps", kTwoGroups, 2, 5, DragVerdict::kRefuse, kTwoGroups},
        DragCase{"ChoiceUpOntoItsGroupBeeps", kTwoGroups, 5, 4, DragVerdict::kRefuse, kTwoGroups},
        DragCase{"GroupDownPastNextGroup", kTwoGroups, 1, 5, DragVerdict::kAskGroupMove,
                 {"<B>", "b1~0", "b2~0", "<A>", "a1~0", "a2~0"}},
        DragCase{"GroupUpBeforeTargetsGroup", kTwoGroups, 4, 2, DragVerdict::kAskGroupMove,
                 {"<B>", "b1~0", "b2~0", "<A>", "a1~0", "a2~0"}},
        DragCase{"GroupDownInsideItselfStays", kTwoGroups, 1, 3, DragVerdict::kAskGroupMove, kTwoGroups},
        DragCase{"GroupBeforeFirstGroupGoesToTop",
                 {"loose~0", "<A>", "a~0"}, 2, 1, DragVerdict::kAskGroupMove, {"<A>", "a~0", "loose~0"}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// Each break is "qty-price" ended by ";", and a final break with no ";" is dropped. A false flag
// or empty text gives one empty row "~".
TEST(QuantityList, FillsFromTheDiscountText) {
  EXPECT_EQ(QuantityRowsFromText(true, "10-4.5;25-4;"), (GridList{"10~4.5", "25~4"}));
  EXPECT_EQ(QuantityRowsFromText(true, "10-4.5;25-4"), GridList{"10~4.5"});
  EXPECT_EQ(QuantityRowsFromText(false, "10-4.5;"), GridList{"~"});
  EXPECT_EQ(QuantityRowsFromText(true, ""), GridList{"~"});
}

// Rows are written sorted by quantity, and rows without a quantity are dropped. Deleting the only
// row leaves an empty "~" row in its place.
TEST(QuantityList, WritesSortedRowsWithAQuantity) {
  GridList rows{"25~4", "10~4.5", "~3"};
  EXPECT_EQ(QuantityTextFromRows(rows), "10-4.5;25-4;");
  GridList empty{"~", "~"};
  EXPECT_EQ(QuantityTextFromRows(empty), "");
  GridList one{"5~2"};
  DeleteQuantityRow(one, 1);
  EXPECT_EQ(one, GridList{"~"});
}

// The price box tidies "5" to "5.00" when left; the stored breaks keep the
// writer's general number form all the same.
TEST(QuantityList, PricesInTheGeneralNumberForm) {
  struct Case {
    const char* name;
    GridList rows;
    const char* text;
  };
  // Trailing zeros and surrounding blanks are removed, an empty price stays empty, and unparsable
  // text is written as typed.
  const Case cases[] = {
      {"TidiedWhole", {"10~5.00"}, "10-5;"},
      {"TidiedHalf", {"10~4.50", "25~4.00"}, "10-4.5;25-4;"},
      {"ThreeDecimals", {"10~4.125"}, "10-4.125;"},
      {"Blanks", {"10~ 4.50 "}, "10-4.5;"},
      {"EmptyPrice", {"10~"}, "10-;"},
      {"NotANumberStaysAsTyped", {"10~abc"}, "10-abc;"},
  };
  for (const Case& c : cases) {
    GridList rows = c.rows;
    EXPECT_EQ(QuantityTextFromRows(rows), c.text) << c.name;
  }
}

// at_start and at_end tell whether the caret is at the start or end of the edit box text. to_row
// and to_column are checked only for kMoveTo and kAppendRow.
struct NavCase {
  const char* name;
  GridKind kind;
  GridList list;
  int row;
  int column;
  GridKey key;
  bool at_start;
  bool at_end;
  GridStep step;
  int to_row;
  int to_column;
};

class EditBoxNavigation : public ::testing::TestWithParam<NavCase> {};

TEST_P(EditBoxNavigation, KeyGivesStep) {
  const NavCase& c = GetParam();
  GridAction a = EditBoxKey(c.kind, c.list, c.row, c.column, c.key, c.at_start, c.at_end);
  EXPECT_EQ(a.step, c.step);
  if (c.step == GridStep::kMoveTo || c.step == GridStep::kAppendRow) {
    EXPECT_EQ(a.row, c.to_row);
    EXPECT_EQ(a.column, c.to_column);
  }
}

// Row 4, "<Colour>", is a group row between choices, and it is the row the price-column moves skip
// over.
const GridList kOpts{"<Size>", "S~0", "M~1", "<Colour>", "Red~0"};
const GridList kQty{"10~4", "20~3"};
constexpr auto O = GridKind::kOptions;
constexpr auto Q = GridKind::kQuantity;

// Enter on a group label moves down, while on a choice it hands off to the grid's tab. Right moves
// to the price only at the end of the text and never on a group row. Up and Down in the price
// column skip group rows. Up from row 2 does nothing because row 1 is a group. Enter or Down on
// the last row appends row 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditBoxNavigation,
    ::testing::Values(
        NavCase{"LabelEscFocusesOk", O, kOpts, 2, 0, GridKey::kEscape, false, false, GridStep::kFocusOk, 0, 0},
        NavCase{"LabelEnterOnGroupGoesDown", O, kOpts, 1, 0, GridKey::kEnter, false, false, GridStep::kMoveTo, 2, 0},
        NavCase{"LabelEnterOnChoiceTabs", O, kOpts, 2, 0, GridKey::kEnter, false, false, GridStep::kGridTab, 0, 0},
        NavCase{"LabelDownOnLastAppends", O, kOpts, 5, 0, GridKey::kDown, false, false, GridStep::kAppendRow, 6, 0},
        NavCase{"LabelUpStopsAtRowOne", O, kOpts, 1, 0, GridKey::kUp, false, false, GridStep::kNone, 0, 0},
        NavCase{"LabelUp", O, kOpts, 3, 0, GridKey::kUp, false, false, GridStep::kMoveTo, 2, 0},
        NavCase{"LabelRightAtEnd", O, kOpts, 2, 0, GridKey::kRight, false, true, GridStep::kMoveTo, 2, 1},
        NavCase{"LabelRightInsideText", O, kOpts, 2, 0, GridKey::kRight, false, false, GridStep::kPass, 0, 0},
        NavCase{"LabelRightOnGroup", O, kOpts, 1, 0, GridKey::kRight, false, true, GridStep::kPass, 0, 0},
        NavCase{"TabOnGroupGoesDown", O, kOpts, 4, 0, GridKey::kTab, false, false, GridStep::kMoveTo, 5, 0},
        NavCase{"BackTabOnGroupGoesUp", O, kOpts, 4, 0, GridKey::kBackTab, false, false, GridStep::kMoveTo, 3, 0},
        NavCase{"BackTabOnFirstGroupDoesNothing", O, kOpts, 1, 0, GridKey::kBackTab, false, false, GridStep::kNone, 0, 0},
        NavCase{"TabOnLastPriceConsumed", O, kOpts, 5, 1, GridKey::kTab, false, false, GridStep::kNone, 0, 0},
        NavCase{"TabOnChoiceGoesToGrid", O, kOpts, 2, 1, GridKey::kTab, false, false, GridStep::kGridTab, 0, 0},
        NavCase{"PriceEnterNotLastTabs", O, kOpts, 2, 1, GridKey::kEnter, false, false, GridStep::kGridTab, 0, 0},
        NavCase{"PriceEnterOnLastAppendsAndGoesToTheLabel", O, kOpts, 5, 1, GridKey::kEnter, false, false,
                GridStep::kAppendRow, 6, 0},
        NavCase{"PriceDownOnLastAppendsInItsColumn", O, kOpts, 5, 1, GridKey::kDown, false, false,
                GridStep::kAppendRow, 6, 1},
        NavCase{"PriceDownSkipsGroupRow", O, kOpts, 3, 1, GridKey::kDown, false, false, GridStep::kMoveTo, 5, 1},
        NavCase{"PriceUpNotFromRowTwo", O, kOpts, 2, 1, GridKey::kUp, false, false, GridStep::kNone, 0, 0},
        NavCase{"PriceUpSkipsGroupRow", O, kOpts, 5, 1, GridKey::kUp, false, false, GridStep::kMoveTo, 3, 1},
        NavCase{"PriceLeftAtStart", O, kOpts, 2, 1, GridKey::kLeft, true, false, GridStep::kMoveTo, 2, 0},
        NavCase{"PriceLeftInsideText", O, kOpts, 2, 1, GridKey::kLeft, false, false, GridStep::kPass, 0, 0},
        NavCase{"QuantityDownOnLastAppends", Q, kQty, 2, 0, GridKey::kDown, false, false, GridStep::kAppendRow, 3, 0},
        NavCase{"QuantityUpFromRowTwo", Q, kQty, 2, 1, GridKey::kUp, false, false, GridStep::kMoveTo, 1, 1},
        NavCase{"QuantityUpOnRowOne", Q, kQty, 1, 0, GridKey::kUp, false, false, GridStep::kNone, 0, 0},
        NavCase{"QuantityTabOnLastPriceConsumed", Q, kQty, 2, 1, GridKey::kTab, false, false, GridStep::kNone, 0, 0},
        NavCase{"QuantityEnterOnLastAppendsAndGoesToTheQuantity", Q, kQty, 2, 1, GridKey::kEnter, false, false,
                GridStep::kAppendRow, 3, 0},
        NavCase{"QuantityEscFocusesOk", Q, kQty, 1, 0, GridKey::kEscape, false, false, GridStep::kFocusOk, 0, 0}),
    [](const ::testing::TestParamInfo<NavCase>& info) { return std::string(info.param.name); });

// Rows 3 and 4 are both groups. Arriving downward skips both and lands at row 5's price. Arriving
// upward goes to row 2, except from row 1, where it goes down one row. Any other arrival stays on
// the row and moves to the label column.
TEST(GroupPriceCell, MovesOffTheGroupRow) {
  GridList list{"<A>", "a~0", "<B>", "<C>", "c~0"};
  GridAction down = LeaveGroupPriceCell(list, 3, CellArrival::kDown);
  EXPECT_EQ(down.row, 5);
  EXPECT_EQ(down.column, 1);
  GridAction up = LeaveGroupPriceCell(list, 3, CellArrival::kUp);
  EXPECT_EQ(up.row, 2);
  GridAction up_from_top = LeaveGroupPriceCell(list, 1, CellArrival::kUp);
  EXPECT_EQ(up_from_top.row, 2);  // nothing above: one row down
  GridAction click = LeaveGroupPriceCell(list, 3, CellArrival::kOther);
  EXPECT_EQ(click.row, 3);
  EXPECT_EQ(click.column, 0);
}

}  // namespace
}  // namespace quillcart

namespace quillcart {
namespace {

// A group cell shows its name without brackets. A zero or unparsable option price shows "Use
// Product Price". A positive price gets a space after "$" where a negative one has its "-", and
// negative prices are flagged and right-aligned. Quantity prices show four decimals, and
// unparsable ones show $0.0000.
TEST(GridCellLook, ShowsPricesAsTheGridsDo) {
  GridList options{"<Size>", "Small~0", "Large~2", "Red~-1", "Odd~abc"};
  EXPECT_TRUE(DescribeCell(GridKind::kOptions, options, 1, 0).group);
  EXPECT_EQ(DescribeCell(GridKind::kOptions, options, 1, 0).text, "Size");
  EXPECT_EQ(DescribeCell(GridKind::kOptions, options, 1, 1).text, "");
  EXPECT_EQ(DescribeCell(GridKind::kOptions, options, 2, 0).text, "Small");
  EXPECT_EQ(DescribeCell(GridKind::kOptions, options, 2, 1).text, "Use Product Price");
  EXPECT_EQ(DescribeCell(GridKind::kOptions, options, 3, 1).text, "$ 2.00");
  CellLook red = DescribeCell(GridKind::kOptions, options, 4, 1);
  EXPECT_EQ(red.text, "$-1.00");
  EXPECT_TRUE(red.negative);
  EXPECT_TRUE(red.right_aligned);
  EXPECT_EQ(DescribeCell(GridKind::kOptions, options, 5, 1).text, "Use Product Price");

  GridList quantities{"10~4.5", "x~bad"};
  EXPECT_EQ(DescribeCell(GridKind::kQuantity, quantities, 1, 1).text, "$4.5000");
  EXPECT_EQ(DescribeCell(GridKind::kQuantity, quantities, 2, 1).text, "$0.0000");
}

}  // namespace
}  // namespace quillcart
