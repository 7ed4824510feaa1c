/*
 * Builds the fixed-size break point window and runs it for an add or a modify. Open records the
 * mode and fills the fields for a modify. Prepare then sets the unit and label texts from the
 * current comparison and, for an add, resets the controls a modify changed, because the same
 * window is reused. Key releases in the two edits reach eventFilter, which recomputes whether OK
 * is enabled and lets Enter press it. OnOk hands both texts to the apply step, then closes or
 * stays open according to the step's answer, the mode and the check box.
 */
#include "settings/ui/rate_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "services/prompts.h"
#include "services/ui/key_filter.h"
#include "services/ui/placed_widgets.h"
#include "services/ui/qt_text.h"

namespace quillcart {

TRateWindow::TRateWindow(QWidget* owner, Comparison comparison, ApplyBreakPointStep apply)
    : QDialog(owner), comparison_(std::move(comparison)), apply_(std::move(apply)) {
  setObjectName(QStringLiteral("RateWindow"));
  setWindowTitle(QStringLiteral("Add New Shipping Break Point"));
  setFixedSize(335, 172);
  // A window takes no font from its owner: the labels are laid out for the
  // shipping dialog's small one.
  setFont(owner->font());
  range_ = Placed(new QGroupBox(QStringLiteral("Comparison Range"), this), "GroupBox1", {8, 4, 319, 84});
  break_unit_ = MakeLabel(range_, "Label1", QStringLiteral("$$$"), {10, 24, 16, 18});
  break_point_ = MakeEdit(range_, "Edit1", {28, 22, 80, 21});
  break_label_ = MakeLabel(range_, "Label2", QStringLiteral("Starting Amount"), {114, 24, 197, 18});
  charge_unit_ = MakeLabel(range_, "Label5", QStringLiteral("$$$$"), {10, 54, 16, 18});
  charge_ = MakeEdit(range_, "Edit3", {28, 52, 80, 21});
  charge_label_ = MakeLabel(range_, "Label4", QStringLiteral("Shipping Charge"), {114, 54, 197, 18});
  ok_ = MakeButton(this, "Button1", "OK", {170, 138, 75, 25});
  close_ = MakeButton(this, "Button2", "Close", {252, 138, 75, 25});
  auto* note = MakeLabel(
      this, nullptr,
      QStringLiteral("Note:  Shipping Charges are always for the amount equal to and above the break point."),
      {8, 92, 319, 34});
  note->setWordWrap(true);
  close_after_ok_ =
      Placed(new QCheckBox(QStringLiteral("Close Window After OK"), this), "CheckBox1", {8, 140, 156, 20});
  close_after_ok_->setChecked(true);
  ok_->setEnabled(false);
  // Both edits get the chart field length and a key filter for numeric keys, and this window
  // becomes their event filter so that eventFilter sees their key releases.
  for (QLineEdit* box : {break_point_, charge_}) {
    box->setMaxLength(static_cast<int>(kChartFieldLength));
    KeyFilter::Install(box, NumericFieldKey);
    box->installEventFilter(this);
  }
  connect(ok_, &QPushButton::clicked, this, &TRateWindow::OnOk);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void TRateWindow::Open(RateWindowMode mode, const ChartRow& row) {
  mode_ = mode;
  // Only a modify changes these controls here; Prepare's add branch puts each of them back, since
  // a window used once for a modify is later used for adds.
  if (mode_ == RateWindowMode::kModify) {
    break_point_->setText(ToQString(row.break_point));
    break_point_->setEnabled(false);
    charge_->setText(ToQString(row.charge));
    setWindowTitle(QString::fromLatin1(RateWindowCaption(mode_)));
    close_after_ok_->hide();
    close_->setText(QStringLiteral("Cancel"));
  }
  Prepare();
  exec();
}

void TRateWindow::Prepare() {
  const RateWindowTexts texts = RateWindowTextsOf(comparison_());
  charge_unit_->setText(ToQString(texts.charge_unit));
  range_->setTitle(ToQString(texts.group));
  break_label_->setText(ToQString(texts.break_label));
  break_unit_->setText(ToQString(texts.break_unit));
  charge_label_->setText(ToQString(texts.charge_label));
  // A modify keeps the texts Open just set and selects the charge, the only field it may change.
  if (mode_ == RateWindowMode::kModify) {
    charge_->setFocus();
    charge_->selectAll();
  } else {
    break_point_->clear();
    charge_->clear();
    setWindowTitle(QString::fromLatin1(RateWindowCaption(mode_)));
    close_after_ok_->show();
    close_->setText(QStringLiteral("Close"));
    break_point_->setEnabled(true);
    break_point_->setFocus();
  }
  // OK left enabled by the previous use would take the emptied fields and
  // blank the zero row's charge.
  OkRule();
}

void TRateWindow::OkRule() { ok_->setEnabled(!break_point_->text().isEmpty() && !charge_->text().isEmpty()); }

bool TRateWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == break_point_ || watched == charge_) && event->type() == QEvent::KeyRelease) {
    OkRule();
    const int key = static_cast<QKeyEvent*>(event)->key();
    // OkRule runs first, so Enter in a field that was just filled presses OK, while Enter with a
    // field still empty does nothing.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ok_->isEnabled()) ok_->click();
  }
  // The event is passed on, not consumed, so the edits still receive their keys.
  return QDialog::eventFilter(watched, event);
}

void TRateWindow::OnOk() {
  const BreakPointResult result = apply_(FromQString(break_point_->text()), FromQString(charge_->text()));
  // A refused break point leaves the window open with both fields as typed.
  if (result.refused) {
    Prompts().Message({"Warning",
                       "A rate chart holds at most " + std::to_string(kMaxChartRows) +
                           " break points. Remove one before you add another.",
                       PromptButtons::kOk, PromptIcon::kWarning, this});
    return;
  }
  // In add mode with the check box cleared, the window stays open for the next break point and the
  // fields keep their texts.
  if (close_after_ok_->isChecked() || mode_ == RateWindowMode::kModify) accept();
}

}  // namespace quillcart
