// The two grids of the purchase dialog: keys in their edit boxes, the
// buttons of their pages and the drag moves of the options grid.

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "storefront/purchase_button.h"
#include "storefront/ui/list_grid.h"
#include "storefront/ui/purchase_form.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using testing::Child;

// Each Open builds a new dialog, so a second Open in one test destroys the first. options_ and
// quantities_ are non-owning pointers into the current form_ and are re-read on every Open. The
// edit position reads as row * 10 + column, e.g. 51 is row 5, price column. In the options grid,
// row r shows list entry r - 1.
class GridTest : public testing::StoreTest {
 protected:
  // A dialog filled from `button`, shown on the page of the grid.
  void Open(const PurchaseButton& button, int page) {
    form_ = std::make_unique<TPurchaseForm>(nullptr);
    form_->Fill(button);
    form_->show();
    // Callers pass 1 for the options page and 3 for the quantity discount page.
    Child<QTabWidget>(form_.get(), "PageControl1")->setCurrentIndex(page);
    options_ = Child<ListGrid>(form_.get(), "gDraw");
    quantities_ = Child<ListGrid>(form_.get(), "gQty");
  }

  // Three choices in two groups give the list "<Size>", "Small~0", "Large~2", "<Colour>",
  // "Red~-1", shown in grid rows 1 to 5.
  void OpenOptions() {
    PurchaseButton button;
    button.AddOption("Size", "Small", 0);
    button.AddOption("Size", "Large", 2);
    button.AddOption("Colour", "Red", -1);
    Open(button, 1);
  }

  void OpenQuantities() {
    PurchaseButton button;
    button.quantity_discount = true;
    // Parsed into the rows "10~4.5" and "25~4", in quantity grid rows 1 and 2.
    button.quantity_discounts = "10-4.5;25-4;";
    Open(button, 3);
  }

  // Reads the rows back from the dialog's values as "label~price" strings, with groups as
  // "<name>".
  GridList Options() { return form_->Values().option_rows; }
  GridList Quantities() { return form_->Values().quantity_rows; }

  testing::ScriptedPrompter prompts_;
  std::unique_ptr<TPurchaseForm> form_;
  ListGrid* options_ = nullptr;
  ListGrid* quantities_ = nullptr;
};

// An options button opens with the grid enabled and the edit box on row 1, showing the group name
// without its brackets. Unticking CBEnableMOptions disables the grid, hides the box and disables
// SBAddOption.
TEST_F(GridTest, EnablingFocusesTheFirstCell) {
  OpenOptions();
  EXPECT_TRUE(options_->isEnabled());
  EXPECT_EQ(options_->editPosition(), 10);
  EXPECT_FALSE(options_->textBox()->isHidden());
  EXPECT_EQ(options_->textBox()->text().toStdString(), "Size");
  Child<QCheckBox>(form_.get(), "CBEnableMOptions")->click();
  EXPECT_FALSE(options_->isEnabled());
  EXPECT_TRUE(options_->textBox()->isHidden());
  EXPECT_FALSE(Child<QToolButton>(form_.get(), "SBAddOption")->isEnabled());
}

// Down on the last row appends a blank row and moves there: 5 entries become 6, and the position
// goes from 50 to 60. In the quantity grid, the price typed in row 2 is committed as "25~3.9"
// before the new "~" row is added.
TEST_F(GridTest, DownOnTheLastRowAddsARowInBothGrids) {
  OpenOptions();
  options_->FocusCell(5, 0);
  QTest::keyClick(options_->textBox(), Qt::Key_Down);
  EXPECT_EQ(Options().size(), 6u);
  EXPECT_EQ(options_->editPosition(), 60);

  OpenQuantities();
  quantities_->FocusCell(2, 1);
  quantities_->priceBox()->setText("3.9");
  QTest::keyClick(quantities_->priceBox(), Qt::Key_Down);
  EXPECT_EQ(Quantities(), (GridList{"10~4.5", "25~3.9", "~"}));
  EXPECT_EQ(quantities_->editPosition(), 31);
}

// Return on a group row acts as Down; Right moves to the price only with the caret at the end.
// Down and Up skip the group row 4 between Large (row 3) and Red (row 5). Left with the caret at 0
// goes back to the label. A price is stored as typed and reformatted only when its cell is left,
// so 1.5 becomes 1.50.
TEST_F(GridTest, KeysMoveBetweenCells) {
  OpenOptions();
  QLineEdit* label = options_->textBox();
  QTest::keyClick(label, Qt::Key_Return);  // group row: as Down
  EXPECT_EQ(options_->editPosition(), 20);
  label->setText("Tiny");
  label->setCursorPosition(4);
  QTest::keyClick(label, Qt::Key_Right);  // caret at the end: to the price
  EXPECT_EQ(options_->editPosition(), 21);
  EXPECT_EQ(Options()[1], "Tiny~0");
  QLineEdit* price = options_->priceBox();
  price->setText("1.5");
  QTest::keyClick(price, Qt::Key_Down);  // Large
  EXPECT_EQ(options_->editPosition(), 31);
  // Checked after leaving the cell, because "1.5" is only tidied to "1.50" then.
  EXPECT_EQ(Options()[1], "Tiny~1.50");  // tidied when left
  QTest::keyClick(price, Qt::Key_Down);  // over the group row to Red
  EXPECT_EQ(options_->editPosition(), 51);
  QTest::keyClick(price, Qt::Key_Up);
  EXPECT_EQ(options_->editPosition(), 31);
  price->setCursorPosition(0);
  QTest::keyClick(price, Qt::Key_Left);
  EXPECT_EQ(options_->editPosition(), 30);
  QTest::keyClick(label, Qt::Key_Escape);
  // Escape hands focus to the dialog's OK button.
  EXPECT_EQ(form_->focusWidget()->objectName().toStdString(), "Button1");
}

// Tab goes from a group row to the next row's label, then to its price. On the last price Tab is
// consumed and focus stays at 51. Backtab from the first label does nothing.
TEST_F(GridTest, TabOnAGroupRowAndOnTheLastPrice) {
  OpenOptions();
  options_->FocusCell(4, 0);  // <Colour>
  QTest::keyClick(options_->textBox(), Qt::Key_Tab);
  EXPECT_EQ(options_->editPosition(), 50);
  QTest::keyClick(options_->textBox(), Qt::Key_Tab);
  EXPECT_EQ(options_->editPosition(), 51);
  QTest::keyClick(options_->priceBox(), Qt::Key_Tab);  // consumed
  EXPECT_EQ(options_->editPosition(), 51);
  options_->FocusCell(1, 0);
  QTest::keyClick(options_->textBox(), Qt::Key_Backtab);  // row 1: nothing
  EXPECT_EQ(options_->editPosition(), 10);
}

// Each refused key beeps: '<', '"', '>' and '>' give 4 beeps for "Sm". The quantity box accepts
// only digits, so '.' and 'x' raise the running count to 6. Its typing limit is 7.
TEST_F(GridTest, TypedCharactersAreFiltered) {
  OpenOptions();
  options_->FocusCell(2, 0);
  QLineEdit* label = options_->textBox();
  label->clear();
  QTest::keyClicks(label, "<S\">m>");
  EXPECT_EQ(label->text().toStdString(), "Sm");
  EXPECT_EQ(prompts_.beeps(), 4);

  OpenQuantities();
  quantities_->FocusCell(1, 0);
  QLineEdit* quantity = quantities_->textBox();
  quantity->clear();
  QTest::keyClicks(quantity, "1.5x");
  EXPECT_EQ(quantity->text().toStdString(), "15");
  EXPECT_EQ(prompts_.beeps(), 6);
  EXPECT_EQ(quantity->maxLength(), 7);
}

// The in-place boxes open with their text selected, so typing replaces the
// cell; a value longer than the typing limit opens whole.
TEST_F(GridTest, EditBoxesReplaceTheCellAndHoldWholeValues) {
  // 90 characters, beyond the label box's typing limit of 80 checked below.
  const std::string long_label(90, 'L');
  PurchaseButton button;
  button.AddOption("Size", long_label, 0);
  button.AddOption("Size", "Large", 2);
  Open(button, 1);
  options_->FocusCell(3, 1);
  // The box opens with its text selected, so typing "2.5" replaces the old price "2" instead of
  // adding to it.
  QTest::keyClicks(options_->priceBox(), "2.5");
  options_->FocusCell(3, 0);
  EXPECT_EQ(Options()[2].rfind("Large~2.5", 0), 0u) << Options()[2];
  QTest::keyClicks(options_->textBox(), "Big");
  options_->FocusCell(2, 0);
  EXPECT_EQ(Options()[2].rfind("Big~", 0), 0u) << Options()[2];
  // The typing limit does not cut a stored value: the whole 90-character label loads into the box.
  EXPECT_EQ(options_->textBox()->text().toStdString(), long_label);
  options_->FocusCell(3, 0);
  EXPECT_EQ(options_->textBox()->maxLength(), 80);
  EXPECT_EQ(Options()[1].rfind(long_label + "~", 0), 0u);

  PurchaseButton discounts;
  discounts.quantity_discount = true;
  // Eight digits, one more than the quantity box's typing limit of 7, yet it opens whole and
  // survives an edit of its price.
  discounts.quantity_discounts = "12345678-4.5;";
  Open(discounts, 3);
  quantities_->FocusCell(1, 0);
  EXPECT_EQ(quantities_->textBox()->text().toStdString(), "12345678");
  quantities_->FocusCell(1, 1);
  QTest::keyClicks(quantities_->priceBox(), "5");
  quantities_->FocusCell(1, 0);
  EXPECT_EQ(Quantities()[0].rfind("12345678~5", 0), 0u) << Quantities()[0];
}

// A paste passes the filter of typed characters.
TEST_F(GridTest, PastedLabelsAreFilteredAsTyped) {
  OpenOptions();
  options_->FocusCell(2, 0);
  // insert() bypasses key events, yet '<', '>' and '"' are still stripped, giving "bTiny", and at
  // least one beep sounds.
  options_->textBox()->insert(QStringLiteral("<b>\"Tiny\""));
  EXPECT_EQ(options_->textBox()->text().toStdString(), "bTiny");
  EXPECT_GT(prompts_.beeps(), 0);
}

// SBAddOption appends an empty group "<>" and moves to it at row 6. SBAddItem on a group row
// inserts a blank choice "~" right after it. SBRemoveOption deletes a choice row without asking.
// On a group row it asks first: No keeps all 6 entries, Yes removes the group with its choices.
TEST_F(GridTest, OptionButtons) {
  OpenOptions();
  Child<QToolButton>(form_.get(), "SBAddOption")->click();
  EXPECT_EQ(Options().back(), "<>");
  EXPECT_EQ(options_->editPosition(), 60);
  options_->FocusCell(4, 0);
  Child<QToolButton>(form_.get(), "SBAddItem")->click();  // after the group row
  EXPECT_EQ(Options(), (GridList{"<Size>", "Small~0", "Large~2", "<Colour>", "~", "Red~-1", "<>"}));
  EXPECT_EQ(options_->editPosition(), 50);
  options_->FocusCell(3, 0);
  Child<QToolButton>(form_.get(), "SBRemoveOption")->click();
  EXPECT_EQ(Options(), (GridList{"<Size>", "Small~0", "<Colour>", "~", "Red~-1", "<>"}));

  options_->FocusCell(3, 0);
  prompts_.ExpectMessage("Are you sure you want to delete the group?", PromptAnswer::kNo);
  Child<QToolButton>(form_.get(), "SBRemoveOption")->click();
  EXPECT_EQ(Options().size(), 6u);
  options_->FocusCell(3, 0);
  prompts_.ExpectMessage("Are you sure you want to delete the group?", PromptAnswer::kYes);
  Child<QToolButton>(form_.get(), "SBRemoveOption")->click();
  EXPECT_EQ(Options(), (GridList{"<Size>", "Small~0", "<>"}));
  EXPECT_EQ(prompts_.shown()[0].caption, "Group Delete");
}

// Deleting the last group leaves an empty group "<>" rather than an empty list.
TEST_F(GridTest, DeletingTheOnlyGroupLeavesAnEmptyGroup) {
  PurchaseButton button;
  button.AddOption("Size", "S", 0);
  Open(button, 1);
  options_->FocusCell(1, 0);
  prompts_.ExpectMessage("delete the group", PromptAnswer::kYes);
  Child<QToolButton>(form_.get(), "SBRemoveOption")->click();
  EXPECT_EQ(Options(), GridList{"<>"});
}

// After more removals than there are rows, the grid keeps one blank row "~" and rowCount is 1.
TEST_F(GridTest, QuantityButtons) {
  OpenQuantities();
  Child<QToolButton>(form_.get(), "SBAddQuantity")->click();
  EXPECT_EQ(Quantities().size(), 3u);
  quantities_->FocusCell(1, 0);
  Child<QToolButton>(form_.get(), "SBRemoveQuantity")->click();
  Child<QToolButton>(form_.get(), "SBRemoveQuantity")->click();
  Child<QToolButton>(form_.get(), "SBRemoveQuantity")->click();
  EXPECT_EQ(Quantities(), GridList{"~"});
  EXPECT_EQ(quantities_->rowCount(), 1);
}

// DropRow takes grid rows. A choice may move within its group, but moving Red into another group
// is refused with a beep. Moving group row 1 asks first, and Yes moves "<Size>" together with its
// choices after "<Colour>".
TEST_F(GridTest, DraggingRows) {
  OpenOptions();
  options_->DropRow(2, 3);  // inside the group
  EXPECT_EQ(Options(), (GridList{"<Size>", "Large~2", "Small~0", "<Colour>", "Red~-1"}));
  options_->DropRow(5, 2);  // a choice into another group
  EXPECT_EQ(prompts_.beeps(), 1);
  EXPECT_EQ(Options()[4], "Red~-1");

  prompts_.ExpectMessage("Are you sure you want to move the whole group?", PromptAnswer::kNo);
  options_->DropRow(1, 5);
  EXPECT_EQ(Options()[0], "<Size>");
  prompts_.ExpectMessage("Are you sure you want to move the whole group?", PromptAnswer::kYes);
  options_->DropRow(1, 5);
  EXPECT_EQ(Options(), (GridList{"<Colour>", "Red~-1", "<Size>", "Large~2", "Small~0"}));
  EXPECT_EQ(prompts_.shown().back().caption, "Group Move");
}

TEST_F(GridTest, DraggingWithTheMouse) {
  OpenOptions();
  // Waits until the window is on screen so visualRect gives real positions for the mouse events.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  QWidget* viewport = options_->viewport();
  QPoint from = options_->visualRect(options_->model()->index(1, 1)).center();  // Small, price cell
  QPoint to = options_->visualRect(options_->model()->index(2, 1)).center();    // Large
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  // The move event is built by hand so that its buttons argument carries the held left button and
  // the view sees a drag.
  QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  // The mouse drag must give the same swap as DropRow(2, 3) above.
  EXPECT_EQ(Options(), (GridList{"<Size>", "Large~2", "Small~0", "<Colour>", "Red~-1"}));
}

}  // namespace
}  // namespace quillcart
