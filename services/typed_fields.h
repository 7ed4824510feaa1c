#pragma once

// What an edit box accepts as it is typed into, and how its text reads as a
// number: plain rules on characters and strings, shared by the button dialogs,
// the store settings and the prompt layer's key filter.

#include <cstddef>
#include <optional>
#include <string>

namespace quillcart {

// Strict number conversion of typed text (surrounding blanks allowed); no
// value for an empty or partly numeric text.
std::optional<double> StrictNumber(const std::string& text);

// A price or quantity lock as the merchant may type it: StrictNumber after
// blanks and one leading "$" (with blanks after it) are dropped, so "$5",
// " $ 5.25 " and "5" all read. No value for any other text.
std::optional<double> MoneyNumber(const std::string& text);

// The message a failed strict conversion reports.
std::string NotANumberMessage(const std::string& text);

// The number read from the longest leading part of the text that is a number;
// 0 when there is none ("$5" reads as 0, "12.5kg" as 12.5).
double LeadingNumber(const std::string& text);

struct KeyVerdict {
  bool accept = true;
  bool beep = false;
};

// Typed characters (backspace is '\b', Enter '\r').
KeyVerdict NumberBoxKey(char key);    // digits, "-", "." and backspace
KeyVerdict DigitBoxKey(char key);     // digits and backspace
KeyVerdict OptionLabelKey(char key);  // no Enter, "<", ">" or double quote
KeyVerdict QuantityBoxKey(char key);  // digits and backspace; Enter quietly
KeyVerdict PriceBoxKey(char key);     // Enter swallowed quietly
KeyVerdict LockBoxKey(char key);      // as NumberBoxKey, and "$" and space

// A pasted or dropped edit passes the rule the typed characters pass: of the
// characters `after` holds in place of the changed middle of `before`,
// those the rule refuses are dropped. `caret` is where the caret goes (just
// after the kept insertion); `beep` when a dropped character asks for one.
struct FilteredEdit {
  std::string text;
  std::size_t caret = 0;
  bool changed = false;
  bool beep = false;
};
FilteredEdit FilterInsertedText(const std::string& before, const std::string& after,
                                KeyVerdict (*rule)(char key));

}  // namespace quillcart
