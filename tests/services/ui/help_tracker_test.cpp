// The rollover help in a dialog: the focused control's text at once, the
// hovered control's text, and the way back after the revert timer.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/help_system.h"
#include "services/ui/help_tracker.h"

namespace quillcart {
namespace {

// Each test builds a fresh dialog whose left-hand label is the help display, with controls tagged
// by numbers that match entries in help_. The tracker is one shared instance, so TearDown must
// detach it and drop the help system, or the next test would inherit a stale dialog.
class HelpTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entries exist for 1, 2, 300 and 5 but not for 77, which a later test relies on to get an
    // empty label; the "|" in entry 2 comes out as a line break, as the focus test expects
    // "Second\nbox".
    help_.LoadText("* remark\n1:First box\n2:Second|box\n300:The hinted label\n5:Inside the panel\n");
    dialog_ = std::make_unique<QDialog>();
    dialog_->resize(400, 300);
    label_ = new QLabel(QStringLiteral("Rollover any item on screen for help..."), dialog_.get());
    label_->setGeometry(0, 0, 120, 200);
    // The display label carries number 0, and the hover test checks that pointing at it leaves the
    // shown text unchanged.
    SetHelpNumber(label_, 0);
    first_ = new QLineEdit(dialog_.get());
    first_->setGeometry(130, 10, 100, 22);
    SetHelpNumber(first_, 1);
    second_ = new QLineEdit(dialog_.get());
    second_->setGeometry(130, 40, 100, 22);
    SetHelpNumber(second_, 2);
    hinted_ = new QLabel(QStringLiteral("Label"), dialog_.get());
    hinted_->setGeometry(130, 70, 100, 20);
    SetHelpNumber(hinted_, 300);
    panel_ = new QFrame(dialog_.get());
    panel_->setGeometry(130, 100, 200, 80);
    inner_ = new QCheckBox(QStringLiteral("Inner"), panel_);
    inner_->setGeometry(10, 10, 100, 20);
    SetHelpNumber(inner_, 5);
    plain_ = new QLabel(QStringLiteral("No help"), dialog_.get());
    plain_->setGeometry(130, 190, 100, 20);
    dialog_->show();
    // Focus is given only after the window is active, so first_ is the focused control when
    // AttachHelp reads it; the first test expects "First box" at once.
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    first_->setFocus();
    tracker().SetHelpSystem(&help_);
  }

  void TearDown() override {
    tracker().Detach();
    tracker().SetHelpSystem(nullptr);
  }

  static HelpTracker& tracker() { return HelpTracker::Instance(); }
  // TrackAt is always given screen coordinates here, so the widget's centre is mapped to global.
  QPoint CentreOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
  std::string Shown() { return label_->text().toStdString(); }

  HelpSystem help_;
  std::unique_ptr<QDialog> dialog_;
  QLabel* label_ = nullptr;
  QLineEdit* first_ = nullptr;
  QLineEdit* second_ = nullptr;
  QLabel* hinted_ = nullptr;
  QFrame* panel_ = nullptr;
  QCheckBox* inner_ = nullptr;
  QLabel* plain_ = nullptr;
};

TEST_F(HelpTrackerTest, AttachingShowsTheFocusedControlAndFocusMovesFollow) {
  AttachHelp(dialog_.get(), label_);
  // Attaching fills the label immediately, but a later focus change reaches the tracker through
  // events, hence qWaitFor below.
  EXPECT_EQ(Shown(), "First box");
  second_->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([this] { return Shown() == "Second\nbox"; }));
  EXPECT_EQ(tracker().lastNumber(), 2);
}

TEST_F(HelpTrackerTest, HoverShowsTheControlUnderThePointer) {
  AttachHelp(dialog_.get(), label_);
  tracker().TrackAt(CentreOf(hinted_));
  EXPECT_EQ(Shown(), "The hinted label");
  EXPECT_TRUE(tracker().revertTimer().isActive());
  EXPECT_EQ(tracker().revertTimer().interval(), 15000);

  tracker().TrackAt(CentreOf(inner_));  // inside a panel
  EXPECT_EQ(Shown(), "Inside the panel");

  // A control with no number, and the label's own 0, leave the previous hover text in place rather
  // than clearing it.
  tracker().TrackAt(CentreOf(plain_));  // no number: the label stays
  EXPECT_EQ(Shown(), "Inside the panel");
  tracker().TrackAt(CentreOf(label_));  // the help label's own "0"
  EXPECT_EQ(Shown(), "Inside the panel");

  // Hovering hinted_ first means the last expectation can only hold if the disabled checkbox
  // itself was found; otherwise "The hinted label" would remain.
  inner_->setEnabled(false);
  tracker().TrackAt(CentreOf(hinted_));
  tracker().TrackAt(CentreOf(inner_));  // disabled controls have help too
  EXPECT_EQ(Shown(), "Inside the panel");
}

TEST_F(HelpTrackerTest, TheRevertTimerBringsBackTheFocusedControl) {
  AttachHelp(dialog_.get(), label_);
  tracker().TrackAt(CentreOf(second_));
  EXPECT_EQ(Shown(), "Second\nbox");
  // Revert shows the focused control's text again and stops the timer.
  tracker().Revert();  // what the timer's timeout runs
  EXPECT_EQ(Shown(), "First box");
  EXPECT_FALSE(tracker().revertTimer().isActive());
}

TEST_F(HelpTrackerTest, TheTimerItselfReverts) {
  AttachHelp(dialog_.get(), label_);
  tracker().TrackAt(CentreOf(second_));
  ASSERT_TRUE(tracker().revertTimer().isActive());
  // setInterval on an active QTimer restarts it, so the 1 ms timeout fires soon and shows the
  // timeout is connected. The interval is restored afterwards because the tracker is shared by
  // every test.
  tracker().revertTimer().setInterval(1);  // restarts it; the wiring is what is tested
  EXPECT_TRUE(QTest::qWaitFor([this] { return Shown() == "First box"; }));
  tracker().revertTimer().setInterval(HelpTracker::kRevertMilliseconds);
}

TEST_F(HelpTrackerTest, RealPointerMovesAreFollowed) {
  AttachHelp(dialog_.get(), label_);
  QTest::mouseMove(hinted_);
  // mouseMove sends a real move event, so this checks that the tracker receives pointer events
  // from the dialog and not only TrackAt calls.
  EXPECT_TRUE(QTest::qWaitFor([this] { return Shown() == "The hinted label"; }));
}

TEST_F(HelpTrackerTest, AnUnknownNumberEmptiesTheLabelAndDetachStops) {
  SetHelpNumber(second_, 77);
  AttachHelp(dialog_.get(), label_);
  second_->setFocus();
  // Number 77 has no entry, so the label is emptied instead of keeping the previous text.
  EXPECT_TRUE(QTest::qWaitFor([this] { return Shown().empty(); }));
  DetachHelp();
  first_->setFocus();
  // The focus change is flushed before checking, so after DetachHelp neither focus nor TrackAt may
  // touch the label, and the tracker no longer holds the dialog.
  QCoreApplication::processEvents();
  tracker().TrackAt(CentreOf(hinted_));
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(tracker().dialog(), nullptr);
}

}  // namespace
}  // namespace quillcart
