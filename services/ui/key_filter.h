#pragma once

// Typed-character rules of edit boxes: a refused character is swallowed,
// with the beep of the prompt layer when the rule asks for one.

#include <QObject>

#include "services/typed_fields.h"

class QKeyEvent;
class QLineEdit;
class QString;
class QWidget;

namespace quillcart {

using KeyRule = KeyVerdict (*)(char key);

// Rules built from the store's key filters.
KeyVerdict NoDoubleQuoteKey(char key);  // RejectDoubleQuote
KeyVerdict NoQuotesKey(char key);       // RejectQuotes

// The character a key press types: '\b' for backspace, the printable
// character otherwise. '\0' for a key that types nothing (Enter, Shift, Home,
// the arrows, a shortcut such as Ctrl+V): no typed-character rule sees it.
char TypedCharacter(const QKeyEvent* event);

// Puts a value read from a button into a box whole: a length limit bounds
// what the merchant types, never what the button already holds.
void SetWholeText(QLineEdit* box, const QString& text);

// Pasted or dropped text passes `rule` as typed text does (the refused
// characters are dropped, with the rule's beep).
void FilterEdits(QLineEdit* box, KeyRule rule);

class KeyFilter final : public QObject {
  Q_OBJECT

 public:
  // Filters the typed characters of `box` (which owns the filter), and of an
  // edit box its pasted and dropped text too.
  static void Install(QWidget* box, KeyRule rule);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyFilter(QObject* parent, KeyRule rule) : QObject(parent), rule_(rule) {}
  KeyRule rule_;
};

}  // namespace quillcart
