#include "services/ui/key_filter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <memory>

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

void KeyFilter::Install(QWidget* box, KeyRule rule) {
  box->installEventFilter(new KeyFilter(box, rule));
  if (auto* edit = qobject_cast<QLineEdit*>(box)) FilterEdits(edit, rule);
}

void SetWholeText(QLineEdit* box, const QString& text) {
  // The box's own limit is kept aside, so a box filled again (a grid's edit
  // box moves from cell to cell) is bounded by it, not by a longer value.
  static const char* const kTypedLimit = "quillcartTypedLimit";
  QVariant limit = box->property(kTypedLimit);
  if (!limit.isValid()) {
    limit = box->maxLength();
    box->setProperty(kTypedLimit, limit);
  }
  box->setMaxLength(std::max(limit.toInt(), static_cast<int>(text.size())));
  box->setText(text);
}

void FilterEdits(QLineEdit* box, KeyRule rule) {
  // textChanged comes before textEdited, so the text before a user's edit
  // is the one remembered before the last change.
  struct Texts {
    QString before, now;
  };
  auto texts = std::make_shared<Texts>();
  texts->now = box->text();
  QObject::connect(box, &QLineEdit::textChanged, box, [texts](const QString& text) {
    texts->before = texts->now;
    texts->now = text;
  });
  QObject::connect(box, &QLineEdit::textEdited, box, [box, rule, texts](const QString& text) {
    FilteredEdit edit = FilterInsertedText(FromQString(texts->before), FromQString(text), rule);
    if (!edit.changed) return;
    if (edit.beep) Prompts().Beep();
    box->setText(ToQString(edit.text));
    box->setCursorPosition(static_cast<int>(ToQString(edit.text.substr(0, edit.caret)).size()));
  });
}

char TypedCharacter(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace) return '\b';
  // Enter belongs to the dialog (its default button), as the grids' boxes
  // handle it themselves.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return '\0';
  const QString text = event->text();
  if (text.size() != 1 || !text[0].isPrint()) return '\0';  // caret and editing keys type nothing
  const std::string typed = FromQString(text);
  return typed.empty() ? '\0' : typed[0];
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const char key = TypedCharacter(static_cast<QKeyEvent*>(event));
  if (key == '\0') return false;
  KeyVerdict verdict = rule_(key);
  if (verdict.accept) return false;
  if (verdict.beep) Prompts().Beep();
  return true;
}

}  // namespace quillcart
