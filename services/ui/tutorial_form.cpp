/*
 * Offers the QuickStart tutorial in a fixed-size dialog centred on its screen, and answers
 * kResultYes or kResultNo through done(). Either answer records the offer as done for good when
 * the tick box is set.
 */
#include "services/ui/tutorial_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "services/command_steps.h"
#include "services/library_state.h"
#include "services/ui/qt_text.h"

namespace quillcart {

// With CustomizeWindowHint only the title bar is shown, so the window frame offers no close
// button, leaving the two buttons as the way to answer.
TTutorialForm::TTutorialForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      label1_(new QLabel(this)),
      button1_(new QPushButton(this)),
      button2_(new QPushButton(this)),
      dont_ask_(new QCheckBox(this)) {
  // Message boxes shown while the dialog is up take it as their owner.
  SetMessageOwnerWindow(this);
  setObjectName(QStringLiteral("TutorialForm"));
  setWindowTitle(ToQString("ZOV Tutorial"));
  setFixedSize(266, 120);

  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setText(ToQString("Would you like to view  the Quillcart QuickStart Tutorial?"));
  label1_->setWordWrap(true);
  label1_->setGeometry(18, 18, 238, 35);

  button1_->setObjectName(QStringLiteral("Button1"));
  button1_->setText(ToQString("Yes"));
  button1_->setGeometry(47, 68, 75, 25);
  // As the default button, Yes is what Enter presses.
  button1_->setDefault(true);

  button2_->setObjectName(QStringLiteral("Button2"));
  button2_->setText(ToQString("No"));
  button2_->setGeometry(141, 68, 75, 25);

  dont_ask_->setObjectName(QStringLiteral("DontAsk"));
  dont_ask_->setText(ToQString("Don't Ask me again."));
  dont_ask_->setGeometry(65, 102, 150, 17);
  dont_ask_->setChecked(false);

  connect(button1_, &QPushButton::clicked, this, &TTutorialForm::Button1Click);
  connect(button2_, &QPushButton::clicked, this, &TTutorialForm::Button2Click);

  if (QScreen* shown_on = screen()) move(shown_on->availableGeometry().center() - rect().center());
}

TTutorialForm::~TTutorialForm() {
  // The owner window is cleared only if it is still this dialog, so a window that took over later
  // keeps its place.
  if (MessageOwnerWindow() == this) SetMessageOwnerWindow(nullptr);
}

void TTutorialForm::Button1Click() { Answer(kResultYes); }

void TTutorialForm::Button2Click() { Answer(kResultNo); }

void TTutorialForm::Answer(int result) {
  // The mark is stored before the dialog closes, for both Yes and No.
  if (dont_ask_->isChecked()) MarkTutorialDone();
  done(result);
}

}  // namespace quillcart
