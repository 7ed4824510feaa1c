#include "services/ui/key_filter.h"

#include <QKeyEvent>
#include <QWidget>

#include "services/prompts.h"
#include "services/text_ops.h"
#include "services/ui/qt_text.h"

namespace quillcart {

KeyVerdict NoDoubleQuoteKey(char key) {
  return RejectDoubleQuote(key) == '\0' && key != '\0' ? KeyVerdict{false, true} : KeyVerdict{};
}

KeyVerdict NoQuotesKey(char key) {
  return RejectQuotes(key) == '\0' && key != '\0' ? KeyVerdict{false, true} : KeyVerdict{};
}

void KeyFilter::Install(QWidget* box, KeyRule rule) { box->installEventFilter(new KeyFilter(box, rule)); }

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key_event = static_cast<QKeyEvent*>(event);
  QString text = key_event->text();
  char key = '\0';
  if (key_event->key() == Qt::Key_Backspace) key = '\b';
  // Enter belongs to the dialog (its default button), as the grids' boxes
  // handle it themselves.
  else if (key_event->key() == Qt::Key_Return || key_event->key() == Qt::Key_Enter) return false;
  else if (text.size() == 1 && text[0].isPrint()) key = FromQString(text)[0];
  else return false;  // caret and editing keys are not typed characters
  KeyVerdict verdict = rule_(key);
  if (verdict.accept) return false;
  if (verdict.beep) Prompts().Beep();
  return true;
}

}  // namespace quillcart
