/*
 * Drives the TToolbar widget with synthetic mouse and key events: hovering over zones lights one
 * highlight and sets the caption, clicks on highlights run ToolbarCommands through a stub
 * CartLibrary that logs into calls_, menus are read and picked, and drags move the toolbar and
 * store its place. Members are declared so library_ and editor_ exist before commands_, and
 * commands_ before toolbar_, which is built from it. Positions go to the test's store and are read
 * back with ReadToolbarPosition.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/toolbar_position.h"
#include "menu/ui/toolbar_window.h"
#include "tests/support/fake_page_editor.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

class ToolbarTest : public testing::StoreTest {
 protected:
  // Only three exports are stubbed; purchase answers with fixed form markup and accepts.
  ToolbarTest() {
    library_.show_purchase = [this](char* html, char*) {
      calls_.push_back("ShowPurchase");
      std::strcpy(html, "<form>p</form>");
      return true;
    };
    library_.show_about = [this] { calls_.push_back("ShowAbout"); };
    library_.show_colors = [this] { calls_.push_back("ShowColors"); };
  }

  // Highlights are found by object name; an unknown name gives null.
  ZoneHighlight* Highlight(const char* name) { return toolbar_.findChild<ZoneHighlight*>(name); }

  void MoveTo(QPoint at) {
    // Sent directly with no button held, so the toolbar sees a plain hover at a point in its own
    // coordinates.
    QMouseEvent move(QEvent::MouseMove, at, toolbar_.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&toolbar_, &move);
  }

  // Picks the menu item `caption` as soon as the toolbar opens a menu.
  void PickFromNextMenu(const QString& caption) {
    // SingleShotConnection, so each call answers only the next menu opened.
    QObject::connect(&toolbar_, &TToolbar::menuOpened, &toolbar_, [this, caption](QMenu* menu) {
      for (QAction* action : menu->actions()) captions_.push_back(action->isSeparator() ? "-" : action->text());
      // Deferred with a zero timer so the pick runs once control is back in the event loop with
      // the menu shown; with the menu as context the call is dropped if the menu is gone. Return
      // then triggers the active action.
      QTimer::singleShot(0, menu, [menu, caption] {
        for (QAction* action : menu->actions()) {
          if (action->text() == caption) menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
      });
    }, Qt::SingleShotConnection);
  }

  testing::ScriptedPrompter prompts_;
  testing::FakePageEditor editor_;
  CartLibrary library_;
  // "/pictures" is the picture folder the inserted purchase markup must name.
  ToolbarCommands commands_{library_, editor_, "/pictures", "/nowhere/checkout.html"};
  TToolbar toolbar_{commands_};
  std::vector<std::string> calls_;
  QStringList captions_;
};

TEST_F(ToolbarTest, HoverLightsOneZoneAndNamesIt) {
  struct {
    QPoint at;
    const char* highlight;
    const char* caption;
  } const zones[] = {
      {{40, 10}, "purchase", "Insert Purchase Button"},
      {{100, 50}, "viewCart", "Insert View Shopping Cart Button"},
      {{150, 30}, "checkout", "ZOV Checkout Form"},
      {{222, 30}, "orders", "Insert Get Orders Button"},
      {{266, 55}, "options", "ZOV Options"},
      {{12, 18}, "admin", "ZOV Admin"},
      {{429, 3}, "minimise", "Minimize Quillcart"},
      {{460, 15}, "exit", "Exit Quillcart"},
  };
  toolbar_.show();
  for (const auto& zone : zones) {
    MoveTo(zone.at);
    EXPECT_EQ(toolbar_.captionText(), zone.caption);
    for (ZoneHighlight* highlight : toolbar_.findChildren<ZoneHighlight*>())
      EXPECT_EQ(highlight->isVisible(), highlight->objectName() == zone.highlight) << zone.highlight;
  }
  MoveTo({350, 65});  // the bare background
  EXPECT_EQ(toolbar_.captionText(), "");
  for (ZoneHighlight* highlight : toolbar_.findChildren<ZoneHighlight*>()) EXPECT_FALSE(highlight->isVisible());
}

TEST_F(ToolbarTest, AClickOnAButtonHighlightInsertsTheButton) {
  toolbar_.show();
  QPoint before = toolbar_.pos();
  MoveTo({60, 30});
  QTest::mousePress(Highlight("purchase"), Qt::LeftButton);
  // The press belongs to the highlight: moving on does not drag the toolbar.
  QMouseEvent drag(QEvent::MouseMove, QPointF(90, 40), toolbar_.mapToGlobal(QPointF(90, 40)), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&toolbar_, &drag);
  QTest::mouseRelease(Highlight("purchase"), Qt::LeftButton);
  // The toolbar stays put, the purchase dialog ran once, and its single insert names the picture
  // folder.
  EXPECT_EQ(toolbar_.pos(), before);
  EXPECT_EQ(calls_, std::vector<std::string>{"ShowPurchase"});
  ASSERT_EQ(editor_.calls.size(), 1u);
  EXPECT_NE(editor_.calls[0].find("/pictures/zovpurchase.gif"), std::string::npos);
}

TEST_F(ToolbarTest, MenusListTheirItemsAndRunThePickedCommand) {
  toolbar_.show();
  PickFromNextMenu("About Quillcart");
  QTest::mouseClick(Highlight("admin"), Qt::LeftButton);
  // Separators are logged as "-", so this list also fixes where the separator sits.
  EXPECT_EQ(captions_, (QStringList{"Access your Merchant Account", "-", "Getting Started", "Help", "ZOV Web Site",
                                    "About Quillcart", "Convert to FrontPage", "Security Settings"}));
  captions_.clear();
  PickFromNextMenu("Shopping Cart Colors");
  QTest::mouseClick(Highlight("options"), Qt::LeftButton);
  EXPECT_EQ(captions_, (QStringList{"General Account Settings", "-", "Shipping Settings", "Tax Settings",
                                    "Discounts and Handling", "Shopping Cart Colors"}));
  // The two picks ran in order, one per menu.
  EXPECT_EQ(calls_, (std::vector<std::string>{"ShowAbout", "ShowColors"}));
}

TEST_F(ToolbarTest, ComesBackWhereItWasDroppedAndCentredTheFirstTime) {
  toolbar_.RestorePosition();
  QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // A tolerance of 2 allows for integer rounding when centring on each axis.
  EXPECT_LE((toolbar_.geometry().center() - screen.center()).manhattanLength(), 2);

  toolbar_.show();
  // Dragging the background: the offscreen platform has no window-system
  // move, so the toolbar follows the mouse itself.
  QPoint start = toolbar_.pos();
  QPoint grab(350, 65);
  QMouseEvent press(QEvent::MouseButtonPress, grab, toolbar_.mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Pressing on bare background at (350, 65) and moving by (-40, 25) should move the toolbar by
  // the same amount.
  QApplication::sendEvent(&toolbar_, &press);
  QPoint dropped = grab + QPoint(-40, 25);
  QMouseEvent drag(QEvent::MouseMove, dropped, toolbar_.mapToGlobal(dropped), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&toolbar_, &drag);
  QMouseEvent release(QEvent::MouseButtonRelease, dropped, toolbar_.mapToGlobal(dropped), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&toolbar_, &release);
  EXPECT_EQ(toolbar_.pos(), start + QPoint(-40, 25));

  // Exit hides the toolbar and stores its place, which equals the dropped position.
  QTest::mouseClick(Highlight("exit"), Qt::LeftButton);
  EXPECT_FALSE(toolbar_.isVisible());
  StoredToolbarPosition stored = ReadToolbarPosition();
  EXPECT_EQ(stored.x, start.x() - 40);
  EXPECT_EQ(stored.y, start.y() + 25);

  // A new toolbar reading the store restores the dropped place.
  TToolbar again(commands_);
  again.RestorePosition();
  EXPECT_EQ(again.pos(), start + QPoint(-40, 25));
}

// Shown again (the editor's menu brings it back), the toolbar takes its
// stored place again, and never one off every screen.
TEST_F(ToolbarTest, TakesItsStoredPlaceWheneverItIsShownAndStaysOnAScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // 30000 to the right of and 5000 above the screen: pulled back flush with the right edge, as in
  // the FarOffScreenComesBack case.
  ASSERT_EQ(WriteToolbarPosition(screen.x() + 30000, screen.y() - 5000), 0);
  toolbar_.show();
  EXPECT_TRUE(screen.contains(toolbar_.geometry())) << "a place off every screen is pulled back onto one";
  EXPECT_EQ(toolbar_.geometry().right(), screen.right());

  toolbar_.hide();
  // While hidden the store changes; showing reads it again, as offsets from the screen's top-left
  // corner.
  ASSERT_EQ(WriteToolbarPosition(screen.x() + 40, screen.y() + 50), 0);
  toolbar_.show();
  EXPECT_EQ(toolbar_.pos(), screen.topLeft() + QPoint(40, 50));

  // Moved by hand without writing the store: after hide and show it is at the moved place, not at
  // the (40, 50) written earlier.
  toolbar_.move(screen.topLeft() + QPoint(120, 90));
  toolbar_.hide();
  toolbar_.show();
  EXPECT_EQ(toolbar_.pos(), screen.topLeft() + QPoint(120, 90)) << "hidden and shown again, it stays put";
}

}  // namespace
}  // namespace quillcart
