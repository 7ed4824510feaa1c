#pragma once

// Typed-character rules of edit boxes: a refused character is swallowed,
// with the beep of the prompt layer when the rule asks for one.

#include <QObject>

#include "storefront/option_grid.h"

class QWidget;

namespace quillcart {

using KeyRule = KeyVerdict (*)(char key);

// Rules built from the store's key filters.
KeyVerdict NoDoubleQuoteKey(char key);  // RejectDoubleQuote
KeyVerdict NoQuotesKey(char key);       // RejectQuotes

class KeyFilter final : public QObject {
  Q_OBJECT

 public:
  // Filters the typed characters of `box` (which owns the filter).
  static void Install(QWidget* box, KeyRule rule);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyFilter(QObject* parent, KeyRule rule) : QObject(parent), rule_(rule) {}
  KeyRule rule_;
};

}  // namespace quillcart
