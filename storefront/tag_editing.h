#pragma once

// The element editing that brings button HTML in line with a model field by
// field, so that designer markup around and inside the form survives an
// edit; the purchase writer and the view-cart and get-orders writers share it.
//
// HTML is edited in place as text; nothing is rebuilt from a tree. Texts are
// Windows-1252 bytes. Positions are 1-based where a result says so. Problems
// are reported by message boxes through the prompt layer (services/prompts.h),
// owned by MessageOwnerWindow(); no function here throws to its caller.

#include <cstddef>
#include <string>

namespace quillcart {

// In place: every character from the "<" of a "<!--" through the first "-"
// of the next "-->" after it becomes "0" (an unterminated comment is blanked
// to the end). Positions do not move.
void BlankComments(std::string& text);

// The 1-based position of the "<" of the first form control (input,
// select, textarea, button) in `copy` (lower case, comments blanked) whose
// name attribute, without its digits, is `field`: the reader's rule, so
// additem3 and Price2 are the button and the price. Markup that merely
// carries the word as another attribute's value (<span class="price">, an
// option group called "Quantity") is never taken for the field. 0 when none.
int LocateTag(const std::string& copy, const std::string& field);

// Gives attribute `attribute` the value `value` in the field `identifier`
// (found as LocateTag finds it); inserts
// <input type="hidden" name="identifier" attribute="value"> before the first
// </form> end tag when there is no such field (nothing without one); for the
// attribute "type" the new input is <input type="value" name="identifier">,
// never an input with two types. Does
// nothing when `identifier` or `value` is empty. The attribute is matched by
// its name among the tag's attributes; a new one goes before the tag's ">"
// (or its "/>"). Shows "Hit Invalid HTML" (the field's tag has no ">") or
// "HTML Tag does not have proper = sign" (the attribute has no value), both
// with caption "Error", and leaves the HTML as it was.
void SetTagAttribute(std::string& html, const std::string& identifier,
                     const std::string& attribute, const std::string& value);

// The form attributes on the first form start tag: method "POST" unless it
// already posts, and `action` (not when empty). Nothing without a form tag.
void SetFormTarget(std::string& html, const std::string& action);

// The 0-based position of the first end tag </name> (letter case ignored,
// the name not running on: </tablex> is not </table>) at or after `from`.
std::size_t FindEndTag(const std::string& text, const std::string& name, std::size_t from = 0);
std::size_t FindFormEnd(const std::string& text, std::size_t from = 0);

// SetTagAttribute(html, identifier, "value", value).
void SetTagValue(std::string& html, const std::string& identifier, const std::string& value);

// Deletes the field `identifier` (found as LocateTag finds it) with the line
// breaks after it.
// Returns where the tag stood, or std::string::npos (and changes nothing)
// when no tag carries it.
std::size_t RemoveTag(std::string& html, const std::string& identifier);

// Deletes the table whose name is given by `marker` (the name followed by
// its closing quote, e.g. `optiontable"`), through its "</table>" and the
// line breaks after it. Nothing when the marker is absent; a message
// (caption "Testing") when the table is incomplete, which is then kept. The
// end is the table's end tag, not the letters "/table" in a label. With
// `with_leading_line_break` a CR LF right before the table goes too.
void RemoveNamedTable(std::string& html, const std::string& marker,
                      bool with_leading_line_break = false);

// Deletes option elements (zov_prodoptions...) of earlier layouts that stand
// outside an option table, with everything between them.
void SweepOptionElements(std::string& html);

// The copy of `html` that the editing searches: lower case, comments blanked
// (BlankComments), so that positions in it are positions in the HTML.
std::string WorkingCopy(const std::string& html);

// The 0-based position of `pattern` in `text` at or after `from`, letter case
// ignored; std::string::npos when it is not there or `pattern` is empty.
std::size_t FindIgnoreCase(const std::string& text, const std::string& pattern, std::size_t from = 0);

// The first position at or after `i` that holds no CR or LF.
std::size_t SkipLineBreaks(const std::string& text, std::size_t i);

}  // namespace quillcart
