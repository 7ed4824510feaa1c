// The shipping dialog, its break point window and its upload, driven by
// object name on the offscreen platform.

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/command_steps.h"
#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/store.h"
#include "services/ui/qt_prompter.h"
#include "settings/shipping_upload.h"
#include "settings/ui/shipping_form.h"
#include "zovcust.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/ui/modal_driver.h"
#include "tests/support/upload_sandbox.h"

namespace quillcart {
namespace {

using ::testing::ElementsAre;
using testing::Child;
using testing::Click;
using testing::ModalDriver;

// Tests the shipping settings dialog by finding its child widgets by object name, reading and
// setting them, and checking what reaches the account store and the upload sandbox.
// ShippingDialogTest runs the whole export: a ModalDriver action acts on the dialog while
// ShowShipping waits, and the export's result and the sandbox's received text are compared
// afterwards. ShippingControlsTest opens a TShipping directly over values placed with Store, and
// then checks loading, editing and SaveSettings one control at a time. Each test queues its
// expected prompts and their answers on prompts_ before the step that raises them. The three free
// helpers read a list's entries, the rate grid's two columns, or a line edit's text.
std::vector<std::string> Entries(QWidget* dialog, const char* list_name) {
  std::vector<std::string> entries;
  auto* list = Child<QListWidget>(dialog, list_name);
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->item(i)->text().toStdString());
  return entries;
}

// Each row becomes a pair of break point and charge from columns 0 and 1; item() is dereferenced
// directly, so every row needs both cells filled.
ChartRows Grid(QWidget* dialog) {
  ChartRows rows;
  auto* grid = Child<QTableWidget>(dialog, "StringGrid1");
  for (int r = 0; r < grid->rowCount(); ++r) {
    rows.push_back({grid->item(r, 0)->text().toStdString(), grid->item(r, 1)->text().toStdString()});
  }
  return rows;
}

// Reads a QLineEdit anywhere under the dialog by object name, as standard text.
std::string Text(QWidget* dialog, const char* name) { return Child<QLineEdit>(dialog, name)->text().toStdString(); }

// The upload fixture with scripted prompts and the tutorial offer answered.
class ShippingDialogTest : public testing::UploadSandboxTest {
 protected:
  void SetUp() override {
    MarkTutorialDone();
    UploadSandboxTest::SetUp();
  }

  // The shipping text the sandbox holds, "(nothing)" when nothing arrived.
  std::string Received(const char* field) {
    // Held reports through `held` whether the sandbox has the merchant at all; when it does not,
    // the "(nothing)" text is what tests compare against, as the cancelled-password test does.
    bool held = false;
    sandbox::MerchantState merchant = Held(&held);
    return held ? sandbox::FieldValue(merchant.shipping, field) : "(nothing)";
  }

  // Runs the export with `action` on the dialog; the export's result.
  int Run(std::function<void(QWidget*)> action) {
    // The driver is built before ShowShipping so that its action is waiting when the dialog opens;
    // ran() afterwards fails the test if the dialog never appeared.
    ModalDriver driver(std::move(action));
    // The tests here expect 1 after an accepted OK and upload, and 0 after the dialog is left with
    // Cancel.
    int result = ShowShipping();
    EXPECT_TRUE(driver.ran());
    return result;
  }

  // Records every prompt shown in shown() (caption, text, start value), counts busy runs in
  // busy_count(), and reports through done() whether every queued expectation was consumed.
  testing::ScriptedPrompter prompts_;
};

// With nothing stored, every control must show its built-in default; Cancel then returns 0 and
// leaves OSta unset.
TEST_F(ShippingDialogTest, AFreshAccountOpensWithEveryDefault) {
  EXPECT_EQ(Run([](QWidget* dialog) {
              EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select Shipping"));
              EXPECT_EQ(dialog->size(), QSize(591, 379));
              EXPECT_EQ(Child<QListWidget>(dialog, "ListBox1")->currentRow(), 0);
              EXPECT_EQ(Child<QLabel>(dialog, "Title")->text(), QStringLiteral("Ship By User Choice"));
              EXPECT_EQ(Child<QStackedWidget>(dialog, "PageControl1")->currentWidget()->objectName(),
                        QStringLiteral("UserChoice"));
              EXPECT_THAT(Entries(dialog, "ListBox2"),
                          ElementsAre("Standard Ground = $5;", "Second Day = $15;", "Overnight = $25;"));
              for (const char* name : {"Edit4", "Edit8", "Edit13", "Edit1", "Edit11", "Edit2", "Edit16"}) {
                EXPECT_EQ(Text(dialog, name), "0.00") << name;
              }
              EXPECT_EQ(Text(dialog, "Edit6"), "Shipping Charges Automatically Calculated");
              EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton1")->isChecked());
              EXPECT_TRUE(Entries(dialog, "ListBox4").empty());
              EXPECT_TRUE(Entries(dialog, "ListBox3").empty());
              EXPECT_EQ(Child<QComboBox>(dialog, "ComboBox6")->currentText(), QStringLiteral("Dollar"));
              EXPECT_EQ(Child<QComboBox>(dialog, "ComboBox2")->currentText(), QStringLiteral("United States"));
              EXPECT_EQ(Child<QComboBox>(dialog, "ComboBox3")->currentText(), QStringLiteral("Regular Daily Pickup"));
              EXPECT_EQ(Child<QComboBox>(dialog, "ComboBox4")->currentText(), QStringLiteral("Your Packaging"));
              // The default service checks are position based: exactly the first seven entries are
              // checked and every later one is unchecked.
              auto* services = Child<QListWidget>(dialog, "CheckListBox1");
              for (int i = 0; i < services->count(); ++i) {
                EXPECT_EQ(services->item(i)->checkState() == Qt::Checked, i < 7) << i;
              }
              EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBox4")->isChecked());
              EXPECT_FALSE(Child<QComboBox>(dialog, "ComboBox5")->isEnabled());
              EXPECT_THAT(Child<QPlainTextEdit>(dialog, "Memo1")->toPlainText().toStdString(),
                          ::testing::StartsWith("You have not purchased the minimum required products."));
              EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBox3")->isChecked());
              EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton4")->isChecked());
              EXPECT_EQ(Child<QComboBox>(dialog, "ComboBox7")->currentText(), QStringLiteral("total"));
              EXPECT_EQ(Text(dialog, "Edit7"), "0");
              EXPECT_EQ(Text(dialog, "Edit14"), "0");
              EXPECT_EQ(Text(dialog, "Edit15"), "Order Discount");
              EXPECT_EQ(Text(dialog, "Edit10"), "Handling Charge:");
              EXPECT_EQ(Text(dialog, "Edit19"), "Insurance Charge:");
              EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBox2")->isChecked());
              EXPECT_FALSE(Child<QGroupBox>(dialog, "RadioGroup1")->isEnabled());
              EXPECT_EQ(Child<QLabel>(dialog, "Label16")->text(), QStringLiteral("Zero Base Rate $"));
              Click(dialog, "Button1");  // Cancel
            }),
            0);
  EXPECT_EQ(ReadAccountValue("OSta"), "") << "Cancel saves nothing";
}

TEST_F(ShippingDialogTest, OkSavesUploadsAndCloses) {
  StartSandbox();
  // OSta "3" opens the rate chart method, and the chart text ";0-5;10-7.5;\n" splits at ';' into
  // rows (0, 5) and (10, 7.5).
  Store({{"OSta", "3"}, {"RateChartData", ";0-5;10-7.5;\n"}});
  prompts_.ExpectPassword(true, kPassword).ExpectMessage(kShippingUploadedText);
  EXPECT_EQ(Run([](QWidget* dialog) {
              EXPECT_EQ(Child<QLabel>(dialog, "Title")->text(), QStringLiteral("Ship By Rate Chart"));
              EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "5"}, {"10", "7.5"}}));
              // Edit9 mirrors the charge of the grid's zero row, here 5.
              EXPECT_EQ(Text(dialog, "Edit9"), "5");
              Click(dialog, "Button2");
            }),
            1);
  EXPECT_EQ(ReadAccountValue("RateChartData"), ";0-5;10-7.5;\n");
  // The default comparison is stored as "0" and sent to the service as "bytotal".
  EXPECT_EQ(ReadAccountValue("OSCompareType"), "0");
  // The uploaded shipping text joins the method, the comparison and the raw chart text, each
  // introduced by '~'.
  EXPECT_EQ(Received("shipping"), "~type=3~comparison=bytotal~chart=;0-5;10-7.5;\n");
  // One busy run shows that the post went through RunBusy exactly once.
  EXPECT_EQ(prompts_.busy_count(), 1);
}

TEST_F(ShippingDialogTest, ACancelledPasswordSendsNothingButKeepsTheSave) {
  StartSandbox();
  prompts_.ExpectPassword(false);
  EXPECT_EQ(Run([](QWidget* dialog) {
              // Row 5 picks a method whose number is then saved as OSta "5".
              Child<QListWidget>(dialog, "ListBox1")->setCurrentRow(5);
              Click(dialog, "Button2");
              // Cancelling the password stops the export without closing the dialog, so Cancel is
              // still needed to end it.
              EXPECT_TRUE(dialog->isVisible());
              Click(dialog, "Button1");
            }),
            0);
  // The settings are saved before the password is asked, so the save survives the cancelled upload
  // while the sandbox receives nothing.
  EXPECT_EQ(ReadAccountValue("OSta"), "5");
  EXPECT_EQ(Received("shipping"), "(nothing)");
}

TEST_F(ShippingDialogTest, ARefusingServiceKeepsTheDialogOpenWithTheWarning) {
  StartSandbox();
  // The wrong password makes the service refuse the upload, and the warning is the only message
  // expected after it.
  prompts_.ExpectPassword(true, "wrong").ExpectMessage(kShippingUploadWarning);
  EXPECT_EQ(Run([](QWidget* dialog) {
              Child<QLineEdit>(dialog, "Edit4")->setText(QStringLiteral("1.25"));
              Click(dialog, "Button2");
              EXPECT_TRUE(dialog->isVisible());
              // The typed value stays in the open dialog so that the user can retry.
              EXPECT_EQ(Text(dialog, "Edit4"), "1.25");
              Click(dialog, "Button1");
            }),
            0);
  EXPECT_EQ(prompts_.shown().back().caption, "Warning");
  EXPECT_THAT(prompts_.shown().back().text, ::testing::HasSubstr("The service answered \"Incorrect Login.\""));
  // Edit4's value is stored as OWgt even though the upload was refused.
  EXPECT_EQ(ReadAccountValue("OWgt"), "1.25");
}

// An amount past what the command line takes stops OK with the range, before
// anything is saved or the password asked.
TEST_F(ShippingDialogTest, AnAmountPastItsRangeStopsOkAndSavesNothing) {
  // Each case spoils one amount and names the exact warning that OK must show.
  struct Case {
    const char* name;
    std::function<void(QWidget*)> spoil;
    const char* message;
  };
  // Every spoiled amount goes past 99999999.99: twenty digits, 100000000, and a rate written with
  // an exponent in a user choice entry.
  const Case cases[] = {
      {"unit rate",
       [](QWidget* dialog) { Child<QLineEdit>(dialog, "Edit4")->setText(QStringLiteral("99999999999999999999")); },
       "rate calculation: the rate charged per unit: the amount must be a number from 0 to 99999999.99"},
      {"handling charge", [](QWidget* dialog) { Child<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("100000000")); },
       "the handling charge: the amount must be a number from 0 to 99999999.99"},
      {"user choice rate",
       [](QWidget* dialog) { Child<QListWidget>(dialog, "ListBox2")->addItem(QStringLiteral("Air = $1E30;")); },
       "the rate of Air must be a number from 0 to 99999999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the warning is queued and no password, so a password prompt here would be unexpected.
    prompts_.ExpectMessage(c.message);
    EXPECT_EQ(Run([&c](QWidget* dialog) {
                c.spoil(dialog);
                Click(dialog, "Button2");
                EXPECT_TRUE(dialog->isVisible());
                Click(dialog, "Button1");
              }),
              0);
    EXPECT_EQ(prompts_.shown().back().caption, "Warning");
    // An empty OSta shows that OK stopped before the save, because a save would write the method.
    EXPECT_EQ(ReadAccountValue("OSta"), "") << "nothing saved";
  }
}

// Everything through the scripted prompter but the busy work, which runs as
// the product runs it: on a worker, with the windows painting meanwhile.
class QtBusyPrompter final : public Prompter {
 public:
  // Installs itself as the current prompter through SetPrompts and keeps the one it replaced; the
  // destructor puts that one back, so the swap lasts exactly as long as this object.
  explicit QtBusyPrompter(Prompter& scripted) : scripted_(scripted) { previous_ = SetPrompts(this); }
  ~QtBusyPrompter() override { SetPrompts(previous_); }
  // Every request except RunBusy is passed to the scripted prompter, so the queued expectations
  // still apply.
  PromptAnswer Message(const MessageRequest& r) override { return scripted_.Message(r); }
  std::string Input(const InputRequest& r) override { return scripted_.Input(r); }
  bool AskPassword(WindowHandle o, std::string& p) override { return scripted_.AskPassword(o, p); }
  bool ChooseColor(WindowHandle o, std::uint32_t& c) override { return scripted_.ChooseColor(o, c); }
  bool ChooseFile(const FileRequest& r, std::string& p) override { return scripted_.ChooseFile(r, p); }
  bool OpenBrowser(const std::string& url, std::string& failure) override {
    return scripted_.OpenBrowser(url, failure);
  }
  void SetBusy(bool busy) override { scripted_.SetBusy(busy); }
  void Beep() override { scripted_.Beep(); }
  void RunBusy(WindowHandle owner, const std::string& status, const std::function<void()>& work) override {
    // Busy work goes to the Qt prompter, which is the path the product itself uses for it.
    QtPrompts().RunBusy(owner, status, work);
  }

 private:
  // A reference only, so the scripted prompter must outlive this object.
  Prompter& scripted_;
  Prompter* previous_ = nullptr;
};

// Event filter that counts the paint events of the object it watches.
class PaintCounter final : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false lets every event, paints included, carry on to the widget unchanged.
    return false;
  }
};

// Drives TShipping directly, without ModalDriver, because the click itself must block while the
// post hangs; the paint count then shows whether the event loop kept running meanwhile.
TEST_F(ShippingDialogTest, AHungServiceEndsInTheWarningWhileTheWindowRepaints) {
  StartSandbox({"--fault", "hang"});
  prompts_.ExpectPassword(true, kPassword).ExpectMessage(kShippingUploadWarning);
  // Declared before the form, so the form is destroyed first and the previous prompter is restored
  // last.
  QtBusyPrompter busy(prompts_);
  TShipping form(nullptr);
  form.SetPostLimits(1, 2);
  form.show();
  PaintCounter counter;
  form.installEventFilter(&counter);
  QTimer repaint;
  // Every 50 ms the form asks for a repaint; those requests turn into paint events only if events
  // are processed while the post is running.
  QObject::connect(&repaint, &QTimer::timeout, &form, [&form] { form.update(); });
  repaint.start(50);
  // Returns only once the hung post has ended in the warning, which is why the timer is stopped
  // right after it.
  Click(&form, "Button2");
  repaint.stop();
  // At a 50 ms period, five paints need about a quarter of a second of painting during the post.
  EXPECT_GE(counter.paints, 5) << "the window did not repaint during the post";
  EXPECT_TRUE(form.isVisible());
  // The dialog stays open and rejected, and done() confirms that the password and the warning were
  // both used.
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(prompts_.done());
}

// ---- The controls, on a dialog opened over a prepared store ------------

class ShippingControlsTest : public ShippingDialogTest {
 protected:
  // Opens the dialog (loading the store) for the checks of one test.
  QWidget* Open() {
    // Reassigning destroys any earlier form, so a test can Store new values and call Open again
    // for a fresh load; form_ keeps ownership of the returned widget.
    form_ = std::make_unique<TShipping>(nullptr);
    form_->show();
    return form_.get();
  }
  std::unique_ptr<TShipping> form_;
};

// The command line checks what the dialog's controls allow, from the same
// table: every field takes the table's length, every list offers exactly the
// table's range, and the break point window takes the chart field length.
TEST_F(ShippingControlsTest, ControlsTakeTheValuesTableLengthsAndRanges) {
  QWidget* dialog = Open();
  for (const ShippingValue& value : ShippingValues()) {
    // A control entry may hold several object names separated by '|'; the first one is the control
    // searched for.
    const QString control = QString::fromLatin1(value.control).section(QLatin1Char('|'), 0, 0);
    if (value.form == ValueForm::kField) {
      // Only line edits inside the page stack are checked, and a field whose control is not found
      // there is skipped.
      if (auto* edit = dialog->findChild<QStackedWidget*>()->findChild<QLineEdit*>(control)) {
        // A max_length of 0 means no limit, which is compared with QLineEdit's default maximum of
        // 32767.
        EXPECT_EQ(edit->maxLength(), value.max_length ? static_cast<int>(value.max_length) : 32767) << value.name;
      }
    }
    if (value.form == ValueForm::kNumber || value.form == ValueForm::kChoice) {
      // The -1 remains when no control is found, and it can never equal a word count, so a missing
      // control fails the check.
      int range = -1;
      if (auto* combo = dialog->findChild<QComboBox*>(control)) range = combo->count();
      else if (auto* list = dialog->findChild<QListWidget*>(control)) range = list->count();
      else if (auto* group = dialog->findChild<QGroupBox*>(control)) range = group->findChildren<QRadioButton*>().size();
      else if (value.form == ValueForm::kChoice) range = QString::fromLatin1(value.control).count(QLatin1Char('|')) + 1;
      EXPECT_EQ(range, static_cast<int>(value.words.size())) << value.name;
    }
  }
  // The break point window is found as a child of the dialog, so its limits can be checked without
  // opening it.
  QWidget* window = dialog->findChild<QWidget*>(QStringLiteral("RateWindow"));
  ASSERT_NE(window, nullptr);
  for (const char* name : {"Edit1", "Edit3"})
    EXPECT_EQ(Child<QLineEdit>(window, name)->maxLength(), static_cast<int>(kChartFieldLength)) << name;
}

// Each stored value shows in the control the table names for it, and OK's
// save writes it back unchanged: a control filled from, or read into, another
// value's place shows here.
TEST_F(ShippingControlsTest, EveryStoredValueShowsInItsControlAndSavesBackUnchanged) {
  // Distinct texts, and indices that differ between lists of one size.
  std::map<std::string, std::string> stored;
  // Fields get "10.5", "11.5" and so on, so no two fields share a text and a field read into
  // another's place is caught.
  int field = 0;
  std::size_t number = 0;
  for (const ShippingValue& value : ShippingValues()) {
    if (value.form == ValueForm::kField) stored[value.name] = std::to_string(10 + field++) + ".5";
    // 1 + number % (size - 1) stays within 1..size-1, never the default 0; the shared counter
    // moves lists of one size apart, so three-word lists get 1, then 2, then 1. This requires
    // every number to have at least two words.
    if (value.form == ValueForm::kNumber) stored[value.name] = std::to_string(1 + number++ % (value.words.size() - 1));
    // Every flag is stored as "1", which is the opposite of the unchecked defaults.
    if (value.form == ValueForm::kFlag) stored[value.name] = "1";
  }
  // These four replace the generated texts with ones the dialog can parse: method 3 shows the rate
  // chart, comparison 2, a two-row chart, and alternating service checks.
  stored[StoredName(ShippingSetting::kMethod)] = "3";
  stored[StoredName(ShippingSetting::kCompareType)] = "2";
  stored[StoredName(ShippingSetting::kRateChart)] = ";0-5;10-7.5;\n";
  stored[StoredName(ShippingSetting::kUpsServices)] = "0;1;0;1;0;1;0;1;0;1;0;";
  Store(stored);
  QWidget* dialog = Open();
  for (const ShippingValue& value : ShippingValues()) {
    SCOPED_TRACE(value.name);
    const QString control = QString::fromLatin1(value.control).section(QLatin1Char('|'), 0, 0);
    auto it = stored.find(value.name);
    // Values that were not generated, such as choices, are left out of the comparison.
    if (it == stored.end()) continue;
    const std::string& text = it->second;
    if (value.form == ValueForm::kField) {
      auto* pages = dialog->findChild<QStackedWidget*>();
      // A field may be a multi-line memo or a line edit, so both are tried.
      if (auto* memo = pages->findChild<QPlainTextEdit*>(control)) EXPECT_EQ(memo->toPlainText().toStdString(), text);
      else EXPECT_EQ(pages->findChild<QLineEdit*>(control)->text().toStdString(), text);
    } else if (value.form == ValueForm::kNumber) {
      int index = -1;
      if (auto* combo = dialog->findChild<QComboBox*>(control)) index = combo->currentIndex();
      else if (auto* list = dialog->findChild<QListWidget*>(control)) index = list->currentRow();
      else if (auto* group = dialog->findChild<QGroupBox*>(control)) index = group->findChild<QButtonGroup*>()->checkedId();
      EXPECT_EQ(std::to_string(index), text);
    } else if (value.form == ValueForm::kFlag) {
      if (auto* check = dialog->findChild<QCheckBox*>(control)) EXPECT_TRUE(check->isChecked());
      else EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton5")->isChecked());
    }
  }
  // Comparison 2 is expected to check RadioButton3.
  EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton3")->isChecked());
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "5"}, {"10", "7.5"}}));
  form_->SaveSettings();
  // Every generated value must read back exactly as it was stored, which catches any control saved
  // into another value's place.
  for (const auto& [name, text] : stored) EXPECT_EQ(ReadAccountValue(name), text) << name;
}

TEST_F(ShippingControlsTest, UserChoicesAreAddedAndEdited) {
  QWidget* dialog = Open();
  // The answers exercise the rate forms: "$12.5" is kept as $12.5, "5%" becomes $0.05, a cancelled
  // rate adds the item at $0, and an empty item name on the fourth click adds nothing.
  prompts_.ExpectInput("Enter the new shipping item", "Express")
      .ExpectInput("Enter the shipping rate as a decimal", "$12.5")
      .ExpectInput("Enter the new shipping item", "Economy")
      .ExpectInput("Enter the shipping rate as a decimal", "5%")
      .ExpectInput("Enter the new shipping item", "Courier")
      .ExpectInputCancelled("Enter the shipping rate as a decimal")
      .ExpectInput("Enter the new shipping item", "");
  // Four clicks give three new entries, because the last one ends at the empty name.
  for (int i = 0; i < 4; ++i) Click(dialog, "AddUserChoice");
  EXPECT_THAT(Entries(dialog, "ListBox2"),
              ElementsAre("Standard Ground = $5;", "Second Day = $15;", "Overnight = $25;", "Express = $12.5;",
                          "Economy = $0.05;", "Courier = $0;"));

  auto* list = Child<QListWidget>(dialog, "ListBox2");
  list->setCurrentRow(2);
  EXPECT_TRUE(Child<QPushButton>(dialog, "RemoveUserChoice")->isEnabled());
  prompts_.ExpectInputCancelled("Enter the new tax rate for Overnight");
  // The double-click asks for a new rate for the selected entry.
  emit list->itemDoubleClicked(list->item(2));
  // The cancelled edit leaves the entry unchanged, and Remove is disabled afterwards.
  EXPECT_EQ(list->item(2)->text(), QStringLiteral("Overnight = $25;"));
  EXPECT_FALSE(Child<QPushButton>(dialog, "RemoveUserChoice")->isEnabled());
  // The prompt starts from the bare rate, "25", without the "$" or the trailing ';'.
  EXPECT_EQ(prompts_.shown().back().start, "25");

  list->setCurrentRow(0);
  // The confirmation quotes the whole entry; answering yes removes it and leaves five entries.
  prompts_.ExpectMessage("Remove Shipping Item (Standard Ground = $5;)?", PromptAnswer::kYes);
  Click(dialog, "RemoveUserChoice");
  EXPECT_EQ(list->count(), 5);
  EXPECT_EQ(prompts_.shown().back().caption, "Confirmation");
}

TEST_F(ShippingControlsTest, NumericFieldsDropRefusedKeysAndTheDiscountIsCapped) {
  QWidget* dialog = Open();
  auto* unit = Child<QLineEdit>(dialog, "Edit4");
  unit->setText(QStringLiteral("12.5"));
  // The refused key changes nothing and leaves no selection, so the 7 typed next is appended,
  // giving "12.57".
  QTest::keyClick(unit, Qt::Key_A);
  EXPECT_EQ(unit->text(), QStringLiteral("12.5"));
  EXPECT_FALSE(unit->hasSelectedText()) << "the next digit adds to the text, it does not replace it";
  QTest::keyClick(unit, Qt::Key_7);
  EXPECT_EQ(unit->text(), QStringLiteral("12.57"));

  // CheckBox3 enables the discount amount, which caps "150" at 100.
  Child<QCheckBox>(dialog, "CheckBox3")->click();
  auto* discount = Child<QLineEdit>(dialog, "Edit14");
  EXPECT_TRUE(discount->isEnabled());
  discount->clear();
  QTest::keyClicks(discount, QStringLiteral("150"));
  EXPECT_EQ(discount->text(), QStringLiteral("100"));
  // After RadioButton5 the label shows "$" and the cap no longer applies, so "150" stays.
  Child<QRadioButton>(dialog, "RadioButton5")->click();
  EXPECT_EQ(Child<QLabel>(dialog, "Label27")->text(), QStringLiteral("$"));
  discount->clear();
  QTest::keyClicks(discount, QStringLiteral("150"));
  EXPECT_EQ(discount->text(), QStringLiteral("150"));
}

// Only a typed character the field refuses is taken away: keys that type
// nothing leave the money in the field.
TEST_F(ShippingControlsTest, KeysThatTypeNothingTakeNothingAway) {
  QWidget* dialog = Open();
  struct KeyCase {
    const char* name;
    Qt::Key key;
  };
  for (const char* field : {"Edit4", "Edit12", "Edit9"}) {
    auto* box = Child<QLineEdit>(dialog, field);
    // None of these keys types a character, so each one must leave "10" in all three money fields.
    for (const KeyCase& c : {KeyCase{"Enter", Qt::Key_Return}, KeyCase{"KeypadEnter", Qt::Key_Enter},
                             KeyCase{"Shift", Qt::Key_Shift}, KeyCase{"Home", Qt::Key_Home},
                             KeyCase{"End", Qt::Key_End}, KeyCase{"F5", Qt::Key_F5}}) {
      SCOPED_TRACE(std::string(field) + " " + c.name);
      box->clear();
      QTest::keyClicks(box, QStringLiteral("10"));
      QTest::keyClick(box, c.key);
      EXPECT_EQ(box->text(), QStringLiteral("10"));
    }
    box->clear();
    // Only the refused characters are dropped: "5$a-7" keeps its digits as "57".
    QTest::keyClicks(box, QStringLiteral("5$a-7"));
    EXPECT_EQ(box->text(), QStringLiteral("57")) << field;
  }
  // Edit12 is saved as UPSBaseRate.
  Child<QLineEdit>(dialog, "Edit12")->setText(QStringLiteral("10"));
  form_->SaveSettings();
  EXPECT_EQ(ReadAccountValue("UPSBaseRate"), "10");
}

// The zero row stays whatever is typed in the zero base rate field, and the
// field edits no other row.
TEST_F(ShippingControlsTest, TheZeroBaseRateFieldEditsTheZeroRowOnly) {
  QWidget* dialog = Open();
  // Row 3 is the rate chart method, and with no chart stored the grid shows only the zero row.
  Child<QListWidget>(dialog, "ListBox1")->setCurrentRow(3);
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "0"}}));
  auto* zero = Child<QLineEdit>(dialog, "Edit9");
  zero->selectAll();
  // The empty field still leaves the zero row's charge at "0".
  QTest::keyClick(zero, Qt::Key_Backspace);
  ModalDriver add([](QWidget* window) {
    QTest::keyClicks(Child<QLineEdit>(window, "Edit1"), QStringLiteral("30"));
    QTest::keyClicks(Child<QLineEdit>(window, "Edit3"), QStringLiteral("7"));
    // Return in Edit3 presses the window's OK.
    QTest::keyClick(Child<QLineEdit>(window, "Edit3"), Qt::Key_Return);
  });
  Click(dialog, "AddRate");
  ASSERT_TRUE(add.ran());
  // The new row is sorted in after the zero row, which stays first.
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "0"}, {"30", "7"}})) << "the zero row survives the sort";
  // Typing into the emptied field sets the zero row's charge to 5 and leaves the 30 row as it was.
  QTest::keyClicks(zero, QStringLiteral("5"));
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "5"}, {"30", "7"}}));
  form_->SaveSettings();
  EXPECT_EQ(ReadAccountValue("RateChartData"), ";0-5;30-7;\n");

  // A stored chart without its zero row shows one, and 30 stays 30.
  Store({{"OSta", "3"}, {"RateChartData", ";30-7;\n"}});
  dialog = Open();
  // A chart stored without a 0 break point is shown with a (0, 0) row added in front.
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "0"}, {"30", "7"}}));
  zero = Child<QLineEdit>(dialog, "Edit9");
  zero->selectAll();
  QTest::keyClicks(zero, QStringLiteral("5"));
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "5"}, {"30", "7"}}));
}

// Every label of the break point window fits its text, for each comparison.
TEST_F(ShippingControlsTest, TheBreakPointWindowShowsItsLabelsWhole) {
  QWidget* dialog = Open();
  auto* window = dialog->findChild<TRateWindow*>();
  ASSERT_NE(window, nullptr);
  // Comparison indices 0 to 2 each relabel the window, and Prepare applies the new texts before
  // the labels are measured.
  for (int comparison = 0; comparison < 3; ++comparison) {
    Child<QComboBox>(dialog, "ComboBox6")->setCurrentIndex(comparison);
    window->Prepare();
    for (QLabel* label : window->findChildren<QLabel*>()) {
      // Wrapping labels and empty labels are not measured.
      if (label->wordWrap() || label->text().isEmpty()) continue;
      SCOPED_TRACE(label->text().toStdString());
      // The text must fit inside the label, and the label's right edge must lie inside the window.
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
      EXPECT_LE(label->mapTo(window, QPoint(label->width(), 0)).x(), window->width());
    }
  }
}

TEST_F(ShippingControlsTest, TheExampleFollowsTheTypedRates) {
  QWidget* dialog = Open();
  // Row 1 shows the per-weight method, with the base charge in Edit8, Edit13 set to 0, and the
  // unit rate typed key by key into Edit4.
  Child<QListWidget>(dialog, "ListBox1")->setCurrentRow(1);
  Child<QLineEdit>(dialog, "Edit8")->setText(QStringLiteral("3"));
  Child<QLineEdit>(dialog, "Edit13")->setText(QStringLiteral("0"));
  auto* unit = Child<QLineEdit>(dialog, "Edit4");
  unit->clear();
  QTest::keyClicks(unit, QStringLiteral("1.25"));
  EXPECT_THAT(Child<QLabel>(dialog, "Label3")->text().toStdString(),
              ::testing::EndsWith(" Shipping = $3 + (4 lbs) * $1.25\n\n Shipping = $8"));
  EXPECT_EQ(Child<QLabel>(dialog, "Label10")->text(), QStringLiteral("Rate per Pound $"));
  // RadioButton2 changes the rate label from pound to unit.
  Child<QRadioButton>(dialog, "RadioButton2")->click();
  EXPECT_EQ(Child<QLabel>(dialog, "Label10")->text(), QStringLiteral("Rate per Unit $"));
  EXPECT_TRUE(Child<QLineEdit>(dialog, "Edit8")->isVisible());
  EXPECT_FALSE(Child<QListWidget>(dialog, "ListBox4")->isVisible());
  // Row 2 hides the base charge field and shows ListBox4 in its place.
  Child<QListWidget>(dialog, "ListBox1")->setCurrentRow(2);
  EXPECT_FALSE(Child<QLineEdit>(dialog, "Edit8")->isVisible());
  EXPECT_TRUE(Child<QListWidget>(dialog, "ListBox4")->isVisible());
}

TEST_F(ShippingControlsTest, TheMinimumMessageRefusesQuotesAndDashes) {
  QWidget* dialog = Open();
  // CheckBox4 enables the minimum message memo.
  Child<QCheckBox>(dialog, "CheckBox4")->click();
  auto* memo = Child<QPlainTextEdit>(dialog, "Memo1");
  EXPECT_TRUE(memo->isEnabled());
  memo->setPlainText(QStringLiteral("Buy two"));
  memo->moveCursor(QTextCursor::End);
  // The warning keeps its own wording, and it is queued before the refused minus key.
  prompts_.ExpectMessage("You cannot enter qoutation marks(\") or dashes (-) in this field.");
  // The refused dash leaves the text unchanged, while the next letter is added normally.
  QTest::keyClick(memo, Qt::Key_Minus);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Buy two"));
  QTest::keyClick(memo, Qt::Key_S);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Buy twos"));
}

TEST_F(ShippingControlsTest, BreakPointsAreAddedAndModifiedInTheRateWindow) {
  Store({{"OSta", "3"}, {"RateChartData", ";0-5;20-8;\n"}});
  QWidget* dialog = Open();
  // Each call opens the add window through AddRate and types a break point and a charge; OK starts
  // disabled until something is typed.
  auto add = [dialog](const char* break_point, const char* charge) {
    ModalDriver type([&](QWidget* window) {
      EXPECT_EQ(window->windowTitle(), QStringLiteral("Add New Shipping Break Point..."));
      EXPECT_EQ(Child<QGroupBox>(window, "GroupBox1")->title(), QStringLiteral("Price Break Point"));
      EXPECT_FALSE(Child<QPushButton>(window, "Button1")->isEnabled());
      QTest::keyClicks(Child<QLineEdit>(window, "Edit1"), QString::fromLatin1(break_point));
      QTest::keyClicks(Child<QLineEdit>(window, "Edit3"), QString::fromLatin1(charge));
      QTest::keyClick(Child<QLineEdit>(window, "Edit3"), Qt::Key_Return);  // presses OK
    });
    Click(dialog, "AddRate");
    EXPECT_TRUE(type.ran());
  };
  // 10 is sorted in between 0 and 20, and the new row becomes the grid's current row.
  add("10", "7");
  auto* grid = Child<QTableWidget>(dialog, "StringGrid1");
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "5"}, {"10", "7"}, {"20", "8"}}));
  EXPECT_EQ(grid->currentRow(), 1);
  // A break point that already exists replaces that row's charge instead of adding a second row.
  add("20", "9");
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "5"}, {"10", "7"}, {"20", "9"}}));
  // Re-adding 0 replaces the zero row, and Edit9 follows it to "4".
  add("0", "4");
  EXPECT_EQ(Grid(dialog).front(), (ChartRow{"0", "4"}));
  EXPECT_EQ(Text(dialog, "Edit9"), "4");

  // Modify: the break point is fixed, the charge selected.
  ModalDriver modify([](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Modify Shipping Break Point..."));
    EXPECT_FALSE(Child<QLineEdit>(window, "Edit1")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(window, "Edit1")->text(), QStringLiteral("10"));
    EXPECT_FALSE(Child<QCheckBox>(window, "CheckBox1")->isVisible());
    EXPECT_EQ(Child<QPushButton>(window, "Button2")->text(), QStringLiteral("Cancel"));
    // The charge starts selected, so the typed "6" replaces the old 7.
    QTest::keyClicks(Child<QLineEdit>(window, "Edit3"), QStringLiteral("6"));
    Click(window, "Button1");
  });
  emit grid->cellDoubleClicked(1, 0);
  EXPECT_TRUE(modify.ran());
  EXPECT_EQ(Grid(dialog)[1], (ChartRow{"10", "6"}));

  // Removing a row asks in the words of the comparison.
  grid->setCurrentCell(2, 0);
  // The click enables the remove button for the chosen row.
  emit grid->cellClicked(2, 0);
  EXPECT_TRUE(Child<QPushButton>(dialog, "Button12")->isEnabled());
  // The confirmation names the current comparison, "Dollar", together with the row as "20 = $9".
  prompts_.ExpectMessage("Remove Dollar (20 = $9)?", PromptAnswer::kYes);
  Click(dialog, "Button12");
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "4"}, {"10", "6"}}));

  // Zero edits in the field reach the grid's zero row.
  auto* zero = Child<QLineEdit>(dialog, "Edit9");
  zero->clear();
  QTest::keyClicks(zero, QStringLiteral("3"));
  EXPECT_EQ(Grid(dialog).front(), (ChartRow{"0", "3"}));
  form_->SaveSettings();
  // The saved chart lists the rows in order, as ";break-charge" pairs.
  EXPECT_EQ(ReadAccountValue("RateChartData"), ";0-3;10-6;\n");
}

TEST_F(ShippingControlsTest, ChartsAreKeptPerNameAndRemovedAtOnce) {
  // Chart names are separated by "\r\n", and each line of MRateChartData holds a name followed by
  // that chart's rows.
  Store({{"OSta", "4"},
         {"RateChartChoices", "Ground\r\nAir\r\nSea\r\n"},
         {"MRateChartData", "Ground;0-5;\nAir;0-9;10-12;\nSea;0-1;\n"}});
  QWidget* dialog = Open();
  auto* charts = Child<QListWidget>(dialog, "ListBox3");
  // The first chart starts selected, and the grid shows its rows.
  EXPECT_EQ(charts->currentRow(), 0);
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "5"}}));
  charts->setCurrentRow(1);
  // The grid reloads on itemClicked, which is why the signal is emitted as well as setting the
  // row.
  emit charts->itemClicked(charts->item(1));
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "9"}, {"10", "12"}}));
  EXPECT_EQ(Text(dialog, "Edit9"), "9");

  prompts_.ExpectMessage("Remove Shipping Item (Air)?", PromptAnswer::kYes);
  // Answering yes removes the chart and then shows the first remaining chart, Ground.
  Click(dialog, "Button7");
  EXPECT_THAT(Entries(dialog, "ListBox3"), ElementsAre("Ground", "Sea"));
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "5"}}));
  // Both written at once, before any OK.
  EXPECT_EQ(ReadAccountValue("MRateChartData"), "Ground;0-5;\nSea;0-1;\n");
  EXPECT_EQ(ReadAccountValue("RateChartChoices"), "Ground\r\nSea\r\n");

  prompts_.ExpectInput("Enter the new user selectable shipping item", "Express");
  // The new name is appended to the choices at once, and its grid starts with only the zero row.
  Click(dialog, "AddChart");
  EXPECT_EQ(ReadAccountValue("RateChartChoices"), "Ground\r\nSea\r\nExpress\r\n");
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "0"}}));
  form_->SaveSettings();
  // The new chart is saved with its zero row as "Express;0-0;".
  EXPECT_EQ(ReadAccountValue("MRateChartData"), "Ground;0-5;\nSea;0-1;\nExpress;0-0;\n");
}

TEST_F(ShippingControlsTest, SavingAnotherMethodLeavesTheChartsAndAnUncheckedCompareType) {
  // OSta "2" uses no rate chart, so none of the comparison buttons is checked.
  Store({{"OSta", "2"}, {"RateChartData", "kept"}, {"MRateChartData", "kept too"}, {"OSCompareType", "9"}});
  QWidget* dialog = Open();
  for (const char* name : {"RadioButton1", "RadioButton2", "RadioButton3"}) {
    EXPECT_FALSE(Child<QRadioButton>(dialog, name)->isChecked()) << name;
  }
  // With no comparison checked, saving keeps the stored OSCompareType and both charts untouched.
  form_->SaveSettings();
  EXPECT_EQ(ReadAccountValue("RateChartData"), "kept");
  EXPECT_EQ(ReadAccountValue("MRateChartData"), "kept too");
  EXPECT_EQ(ReadAccountValue("OSCompareType"), "9");
  EXPECT_EQ(ReadAccountValue("OSta"), "2");
}

TEST_F(ShippingControlsTest, HelpOpensTheMethodsPageAndTheGlobalOne) {
  Store({{"OSta", "4"}});
  QWidget* dialog = Open();
  // The handling page changes the title but keeps the method row at 4.
  Click(dialog, "HandlingButton");
  EXPECT_EQ(Child<QLabel>(dialog, "Title")->text(), QStringLiteral("Handling and Insurance (Global Settings)"));
  EXPECT_EQ(Child<QListWidget>(dialog, "ListBox1")->currentRow(), 4);
  // Help on the handling page opens two pages, the method's first and then the global one.
  prompts_.ExpectBrowser("/pages/shipping-multiplechart.html").ExpectBrowser("/pages/handling.html");
  Click(dialog, "HelpButton");
  // Back on method 0, Help opens only that method's page.
  Child<QListWidget>(dialog, "ListBox1")->setCurrentRow(0);
  prompts_.ExpectBrowser("/pages/shipping-userchoice.html");
  Click(dialog, "HelpButton");
  EXPECT_TRUE(prompts_.done());
}

TEST_F(ShippingControlsTest, HandlingKindsSetTheLabelsAndEnabling) {
  QWidget* dialog = Open();
  // Checking CheckBox2 enables the handling charge, while the per-weight field stays disabled
  // until a kind needs it.
  Child<QCheckBox>(dialog, "CheckBox2")->click();
  EXPECT_TRUE(Child<QLineEdit>(dialog, "Edit1")->isEnabled());
  EXPECT_FALSE(Child<QLineEdit>(dialog, "Edit11")->isEnabled());
  EXPECT_EQ(Child<QLabel>(dialog, "Label18")->text(), QStringLiteral("Handling Charge: $"));
  // The fourth handling kind relabels the first field as a base charge and enables the per-pound
  // rate.
  Child<QGroupBox>(dialog, "RadioGroup1")->findChildren<QRadioButton*>()[3]->click();
  EXPECT_EQ(Child<QLabel>(dialog, "Label18")->text(), QStringLiteral("Base Charge: $"));
  EXPECT_EQ(Child<QLabel>(dialog, "Label29")->text(), QStringLiteral("Rate per Pound: $"));
  EXPECT_TRUE(Child<QLineEdit>(dialog, "Edit11")->isEnabled());
  form_->SaveSettings();
  EXPECT_EQ(ReadAccountValue("HandlingEnabled"), "1");
  // The chosen kind is saved by its index, 3, and insurance stays off.
  EXPECT_EQ(ReadAccountValue("HandlingType"), "3");
  EXPECT_EQ(ReadAccountValue("InsuranceEnabled"), "0");
}

// Values another program wrote: the dialog opens within its limits.
TEST_F(ShippingControlsTest, HostileStoredValuesOpenWithinTheLimits) {
  std::string names;
  std::string charts;
  // 200 chart names, each with a one-row chart, go past the list's limit.
  for (int i = 0; i < 200; ++i) {
    names += "Chart " + std::to_string(i) + "\r\n";
    charts += "Chart;0-1;\n";
  }
  std::string huge = "Big;";
  // One chart of 3000 rows is placed first, so it is the chart that loads.
  for (int i = 0; i < 3000; ++i) huge += std::to_string(i) + "-" + std::to_string(i) + ";";
  // The service text sets only its last four entries, while the pickup, comparison and handling
  // numbers lie outside their lists.
  Store({{"OSta", "4"},
         {"RateChartChoices", names},
         {"MRateChartData", huge + "\n" + charts},
         {"UPSService", "0;0;0;0;0;0;0;0;0;0;0;1;1;1;1;"},
         {"OShp", std::string("no marker") + "\x01\xff" + "\r\nx"},
         {"RateChartComparison", "77"},
         {"UPSPickup", "99"},
         {"HandlingType", "-4"}});
  QWidget* dialog = Open();
  // Only the first 100 chart names are loaded.
  EXPECT_EQ(Child<QListWidget>(dialog, "ListBox3")->count(), 100);
  EXPECT_EQ(Grid(dialog).size(), kMaxChartRows);
  // The out-of-range pickup falls back to index 0.
  EXPECT_EQ(Child<QComboBox>(dialog, "ComboBox3")->currentIndex(), 0);
  auto* services = Child<QListWidget>(dialog, "CheckListBox1");
  // Every service is expected unchecked, even though the stored text sets its last four entries.
  for (int i = 0; i < services->count(); ++i) EXPECT_EQ(services->item(i)->checkState(), Qt::Unchecked) << i;

  // With 100 charts loaded, AddChart is refused with this message.
  prompts_.ExpectMessage("at most 100 rate charts");
  Click(dialog, "AddChart");
  // The window gets a break point and a charge, OK, and then Cancel, so the add never goes
  // through.
  ModalDriver refuse([](QWidget* window) {
    QTest::keyClicks(Child<QLineEdit>(window, "Edit1"), QStringLiteral("50000"));
    QTest::keyClicks(Child<QLineEdit>(window, "Edit3"), QStringLiteral("1"));
    Click(window, "Button1");
    Click(window, "Button2");
  });
  prompts_.ExpectMessage("at most 999 break points");
  Click(dialog, "AddRate");
  // The grid keeps its size after the refused add.
  EXPECT_EQ(Grid(dialog).size(), kMaxChartRows);

  // A chart text with no ";" shows the zero row.
  Store({{"OSta", "3"}, {"RateChartData", "nothing to split"}});
  dialog = Open();
  // Chart text with no ';' in it loads as just the zero row.
  EXPECT_EQ(Grid(dialog), (ChartRows{{"0", "0"}}));
  auto* choices = Child<QListWidget>(dialog, "ListBox2");
  choices->setCurrentRow(0);
  // The first user choice is read from the stored OShp text as "no marker", as the edit prompt
  // shows.
  prompts_.ExpectInput("Enter the new tax rate for no marker", "2");
  emit choices->itemDoubleClicked(choices->item(0));
}

}  // namespace
}  // namespace quillcart
