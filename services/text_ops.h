#pragma once

// Small text operations the dialogs use on stored and typed values.

#include <string>
#include <string_view>

namespace quillcart {

// The whole number in the text; 0 when it is empty or not a whole number.
int TextToInt(const std::string& text);

// The number in the text; 0 when it is empty or not a number.
double TextToFloat(const std::string& text);

// 1-based position of the first occurrence of `pattern` that begins at or
// after the 1-based `start`, ignoring letter case; 0 when there is none.
int FindTextFrom(const std::string& text, const std::string& pattern, int start);

// Key-press filters of edit boxes: a refused key becomes NUL; the caller
// sounds the beep when the result is NUL and the key was not.
char RejectDoubleQuote(char key);
char RejectQuotes(char key);

// The currency sign of captions and list entries.
std::string CurrencySign();

// The text without blanks (space, tab, CR, LF) at either end.
std::string TrimBlanks(const std::string& text);

// Case folding of Windows-1252 bytes (ASCII and the accented letters).
char FoldCase(char c);
std::string FoldCase(const std::string& text);

// The text with &, <, >, " and ' written as character references, for a
// value put inside markup.
std::string HtmlEscape(std::string_view text);

}  // namespace quillcart
