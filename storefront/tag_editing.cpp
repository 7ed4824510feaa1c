#include "storefront/tag_editing.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "services/prompts.h"
#include "services/text_ops.h"
#include "storefront/html_scanner.h"
#include "storefront/text_search.h"

namespace quillcart {
namespace {

constexpr std::size_t kNpos = std::string::npos;
const char* const kCrLf = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::size_t FindIgnoreCase(const std::string& text, const std::string& pattern, std::size_t from) {
  if (pattern.empty() || from > text.size()) return kNpos;
  return FoldedPattern(pattern).Find(text.data(), text.size(), from);
}

std::string WorkingCopy(const std::string& html) {
  std::string copy = FoldCase(html);
  BlankComments(copy);
  return copy;
}

std::size_t SkipLineBreaks(const std::string& text, std::size_t i) {
  while (i < text.size() && IsLineBreak(text[i])) ++i;
  return i;
}

void BlankComments(std::string& text) {
  std::size_t from = 0;
  while ((from = text.find("<!--", from)) != kNpos) {
    std::size_t close = text.find("-->", from + 4);
    std::size_t through = close == kNpos ? text.size() : close + 1;
    for (std::size_t i = from; i < through; ++i) text[i] = '0';
    from = through;
  }
}

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == ':';
}

// One attribute of a tag in the working copy: where its name stands and,
// when it has an "=", where its value runs (quotes included).
struct AttributeSpan {
  std::string name;  // lower case, as in the copy
  std::size_t name_at = 0;
  bool has_value = false;
  std::size_t value_from = 0;
  std::size_t value_to = 0;  // one past
};

// A start tag of the working copy: its "<", its ">" (kNpos when the text
// ends first or a quoted value never closes), its name and attributes.
struct TagSpan {
  std::size_t open = kNpos;
  std::size_t close = kNpos;
  std::string name;
  std::vector<AttributeSpan> attributes;

  const AttributeSpan* Attribute(const std::string& lower) const {
    for (const AttributeSpan& a : attributes) {
      if (a.name == lower) return &a;
    }
    return nullptr;
  }
};

// Reads the start tag whose "<" stands at `open`; false when no tag name
// follows the "<" (text, end tags, comments).
bool ReadTag(const std::string& copy, std::size_t open, TagSpan& tag) {
  std::size_t i = open + 1;
  if (i >= copy.size() || !std::isalpha(static_cast<unsigned char>(copy[i]))) return false;
  // Cleared rather than replaced: a search reads many tags into one record.
  tag.open = open;
  tag.close = kNpos;
  tag.name.clear();
  tag.attributes.clear();
  while (i < copy.size() && IsNameChar(copy[i])) ++i;
  tag.name.assign(copy, open + 1, i - open - 1);
  for (;;) {
    while (i < copy.size() && (IsBlank(copy[i]) || copy[i] == '/')) ++i;
    if (i >= copy.size()) return true;
    if (copy[i] == '>') {
      tag.close = i;
      return true;
    }
    AttributeSpan a;
    a.name_at = i;
    while (i < copy.size() && !IsBlank(copy[i]) && copy[i] != '=' && copy[i] != '>') ++i;
    a.name.assign(copy, a.name_at, i - a.name_at);
    std::size_t j = i;
    while (j < copy.size() && IsBlank(copy[j])) ++j;
    if (j < copy.size() && copy[j] == '=' && !a.name.empty()) {
      ++j;
      while (j < copy.size() && IsBlank(copy[j])) ++j;
      a.has_value = true;
      a.value_from = j;
      if (j < copy.size() && (copy[j] == '"' || copy[j] == '\'')) {
        const std::size_t closing = copy.find(copy[j], j + 1);
        if (closing == kNpos) return true;  // the quote runs to the end: no ">"
        j = closing + 1;
      } else {
        while (j < copy.size() && !IsBlank(copy[j]) && copy[j] != '>') ++j;
      }
      a.value_to = j;
      i = j;
    } else if (a.name.empty()) {
      ++i;  // a stray "=": pass over it
      continue;
    }
    tag.attributes.push_back(std::move(a));
  }
}

bool IsFormControl(const std::string& lower_name) {
  return lower_name == "input" || lower_name == "select" || lower_name == "textarea" ||
         lower_name == "button";
}

// The text of an attribute value without its quotes.
std::string ValueText(const std::string& copy, const AttributeSpan& a) {
  std::string v = copy.substr(a.value_from, a.value_to - a.value_from);
  if (!v.empty() && (v[0] == '"' || v[0] == '\'')) v = v.substr(1, v.size() - 2);
  return v;
}

// Whether the attribute's value, without its quotes and its digits, is
// `wanted`; compared in place, as every tag of a button is asked.
bool ValueWithoutDigitsIs(const std::string& copy, const AttributeSpan& a, const std::string& wanted) {
  std::size_t from = a.value_from, to = a.value_to;
  if (to > from && (copy[from] == '"' || copy[from] == '\'')) {
    ++from;
    to = to - from >= 1 ? to - 1 : from;
  }
  std::size_t matched = 0;
  for (std::size_t i = from; i < to; ++i) {
    const char c = copy[i];
    if (c >= '0' && c <= '9') continue;
    if (matched == wanted.size() || wanted[matched] != c) return false;
    ++matched;
  }
  return matched == wanted.size();
}

// The first form control whose name attribute, without its digits, is
// `field` (as the reader matches names: additem2 is additem).
// Whether `wanted` occurs in `copy` with nothing but digits between its
// letters, as any name that matches it must: most fields a writer sets are
// not in the button yet, and this answers for them without reading a tag.
bool MayHoldName(const std::string& copy, const std::string& wanted) {
  for (std::size_t at = copy.find(wanted[0]); at != kNpos; at = copy.find(wanted[0], at + 1)) {
    std::size_t matched = 1;
    for (std::size_t i = at + 1; i < copy.size() && matched < wanted.size(); ++i) {
      if (copy[i] == wanted[matched]) ++matched;
      else if (copy[i] < '0' || copy[i] > '9') break;
    }
    if (matched == wanted.size()) return true;
  }
  return false;
}

bool FindField(const std::string& copy, const std::string& field, TagSpan& found) {
  const std::string wanted = FoldCase(StripCharacters(field, "0123456789"));
  if (wanted.empty() || !MayHoldName(copy, wanted)) return false;
  TagSpan tag;
  for (std::size_t at = copy.find('<'); at != kNpos; at = copy.find('<', at + 1)) {
    if (!ReadTag(copy, at, tag)) continue;
    if (IsFormControl(tag.name)) {
      const AttributeSpan* name = tag.Attribute("name");
      if (name && name->has_value && ValueWithoutDigitsIs(copy, *name, wanted)) {
        found = std::move(tag);
        return true;
      }
    }
    if (tag.close == kNpos) return false;
    at = tag.close;
  }
  return false;
}

// The first form start tag.
bool FindFormTag(const std::string& copy, TagSpan& found) {
  for (std::size_t at = copy.find("<form"); at != kNpos; at = copy.find("<form", at + 1)) {
    if (ReadTag(copy, at, found) && found.name == "form") return true;
  }
  return false;
}

// Gives the attribute its value inside a located tag of `html`.
void EditAttribute(std::string& html, const std::string& copy, const TagSpan& tag,
                   const std::string& attribute, const std::string& value) {
  if (tag.close == kNpos) {
    ShowMessage("Error", "Hit Invalid HTML", PromptIcon::kError);
    return;
  }
  if (const AttributeSpan* a = tag.Attribute(FoldCase(attribute))) {
    if (!a->has_value) {
      ShowMessage("Error", "HTML Tag does not have proper = sign", PromptIcon::kError);
      return;
    }
    html.replace(a->value_from, a->value_to - a->value_from, "\"" + value + "\"");
    return;
  }
  // Before a self-closing "/" the new attribute keeps the tag well formed.
  std::size_t at = tag.close;
  while (at > tag.open && copy[at - 1] == '/') --at;
  if (at != tag.close) {
    while (at > tag.open && IsBlank(copy[at - 1])) --at;
  }
  html.insert(at, " " + attribute + "=\"" + value + "\"");
}

}  // namespace

std::size_t FindFormEnd(const std::string& text, std::size_t from) {
  return FindEndTag(text, "form", from);
}

std::size_t FindEndTag(const std::string& text, const std::string& name, std::size_t from) {
  // Sought in place: the writers ask this of whole buttons many times,
  // mostly for the form's end.
  static const FoldedPattern kFormEnd("</form");
  const bool form = name.size() == 4 && FoldCase(name) == "form";
  const std::optional<FoldedPattern> other = form ? std::nullopt : std::optional<FoldedPattern>("</" + name);
  const FoldedPattern& pattern = form ? kFormEnd : *other;
  for (std::size_t at = pattern.Find(text.data(), text.size(), from); at != kNpos;
       at = pattern.Find(text.data(), text.size(), at + 1)) {
    const std::size_t after = at + pattern.size();
    if (after >= text.size() || !IsNameChar(text[after])) return at;
  }
  return kNpos;
}

int LocateTag(const std::string& copy, const std::string& field) {
  TagSpan tag;
  return FindField(copy, field, tag) ? static_cast<int>(tag.open) + 1 : 0;
}

void SetTagAttribute(std::string& html, const std::string& identifier,
                     const std::string& attribute, const std::string& value) {
  if (identifier.empty() || value.empty()) return;
  const std::string copy = WorkingCopy(html);
  TagSpan tag;
  if (!FindField(copy, identifier, tag)) {
    std::size_t form_end = FindFormEnd(copy);
    if (form_end == kNpos) return;
    // A new field asked for its type takes that type in place of "hidden":
    // a browser heeds only the first of two type attributes.
    if (FoldCase(attribute) == "type")
      html.insert(form_end, "<input type=\"" + value + "\" name=\"" + identifier + "\">");
    else
      html.insert(form_end, "<input type=\"hidden\" name=\"" + identifier + "\" " + attribute + "=\"" + value +
                                "\">");
    return;
  }
  EditAttribute(html, copy, tag, attribute, value);
}

void SetTagValue(std::string& html, const std::string& identifier, const std::string& value) {
  SetTagAttribute(html, identifier, "value", value);
}

void SetFormTarget(std::string& html, const std::string& action) {
  std::string copy = WorkingCopy(html);
  TagSpan form;
  if (!FindFormTag(copy, form)) return;
  const AttributeSpan* method = form.Attribute("method");
  if (!method || !method->has_value || ValueText(copy, *method) != "post") {
    EditAttribute(html, copy, form, "method", "POST");
    copy = WorkingCopy(html);
    if (!FindFormTag(copy, form)) return;
  }
  if (!action.empty()) EditAttribute(html, copy, form, "action", action);
}

std::size_t RemoveTag(std::string& html, const std::string& identifier) {
  const std::string copy = WorkingCopy(html);
  TagSpan tag;
  if (!FindField(copy, identifier, tag) || tag.close == kNpos) return kNpos;
  html.erase(tag.open, SkipLineBreaks(html, tag.close + 1) - tag.open);
  return tag.open;
}

void RemoveNamedTable(std::string& html, const std::string& marker, bool with_leading_line_break) {
  std::size_t at = FindIgnoreCase(html, marker);
  if (at == kNpos) return;
  std::size_t open = at == 0 ? kNpos : html.rfind('<', at - 1);
  if (open == kNpos) {
    ShowMessage("Testing", "We didn't find the start of the form");
    return;
  }
  // The table's end tag, not the letters: a label such as "Salt/Tablespoon"
  // must not end the table early.
  std::size_t table_end = FindEndTag(html, "table", at);
  if (table_end == kNpos) {
    ShowMessage("Testing", "We didn't find the end of the form");
    return;
  }
  std::size_t close = html.find('>', table_end);
  if (close == kNpos) {
    ShowMessage("Testing", "We didn't find > char after the end of the form");
    return;
  }
  // The line break the writer puts before the option table goes with it,
  // or every save would leave one more.
  if (with_leading_line_break && open >= 2 && html.compare(open - 2, 2, kCrLf) == 0) open -= 2;
  html.erase(open, SkipLineBreaks(html, close + 1) - open);
}

void SweepOptionElements(std::string& html) {
  static const std::string kMarker = "zov_prodoptions";
  std::string copy = WorkingCopy(html);
  std::size_t first = kNpos, last = 0;  // smallest start, largest end (inclusive)
  // Overwriting only ever removes "<", ">" and "/select" from the copy, so
  // what one search did not find, no later search finds: remember it.
  std::size_t no_open_below = 0;  // no "<" stands before this position
  bool no_end_select = false;
  std::size_t at = copy.find(kMarker);
  while (at != kNpos) {
    std::size_t open = kNpos;
    for (std::size_t i = at; i > no_open_below; --i) {
      if (copy[i - 1] == '<') {
        open = i - 1;
        break;
      }
    }
    if (open == kNpos) {
      // Not inside a tag: leave it and look further.
      no_open_below = at;
      at = copy.find(kMarker, at + kMarker.size());
      continue;
    }
    const std::size_t close = copy.find('>', at);
    if (close == kNpos) break;  // no element can end after here
    std::size_t through = close;
    std::string_view tag(copy.data() + open, close - open + 1);
    if (!no_end_select && tag.find("select") != std::string_view::npos) {
      std::size_t end_select = copy.find("/select", close + 1);
      std::size_t select_close = end_select == kNpos ? kNpos : copy.find('>', end_select);
      if (select_close != kNpos) {
        through = SkipLineBreaks(copy, select_close + 1) - 1;
      } else {
        no_end_select = true;
      }
    }
    for (std::size_t i = open; i <= through; ++i) copy[i] = '0';
    first = std::min(first, open);
    last = std::max(last, through);
    at = copy.find(kMarker, through + 1);
  }
  if (first == kNpos) return;
  // Everything strictly between the ">" before the first element and the
  // "<" after the last one goes, labels and cells included.
  std::size_t from = first == 0 ? kNpos : html.rfind('>', first - 1);
  from = from == kNpos ? 0 : from + 1;
  std::size_t to = html.find('<', last + 1);
  if (to == kNpos) to = html.size();
  html.erase(from, to - from);
}

}  // namespace quillcart
